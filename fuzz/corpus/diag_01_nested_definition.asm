macro OUTER X
macro INNER Y
LOAD X
mend OUTER
.code
OUTER A
