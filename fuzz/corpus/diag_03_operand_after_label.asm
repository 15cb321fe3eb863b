macro M L
L: LOAD
JMP L
mend M
.code
M A
B: STOP
