macro
LOAD A
mend
macro ; comment
mend
.code

