macro M L X
L:
LOAD X
mend M
.code
M
M A
M A B C
