macro M X
HERE:
LOAD X
mend M
.code
M A
M A
