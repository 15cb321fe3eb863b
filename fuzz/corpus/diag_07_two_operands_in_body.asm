macro M X
LOAD X Y
mend M
.code
M A
