macro M X
LOAD X
mend M extra
.code
M A
