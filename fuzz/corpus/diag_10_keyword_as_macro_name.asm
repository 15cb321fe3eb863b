macro add X
LOAD X
mend add
.code
add 5
ADD 6
