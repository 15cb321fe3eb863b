.code
LOAD A
macro LATE X
STORE X
mend LATE
LATE B
