macro M X
STOP
LOAD ; none
mend M
.code
M A
