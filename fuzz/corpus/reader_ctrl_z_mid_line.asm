macro M X
LOAD X
mend M
.code
M A B
