macro R X
LOAD X
R X
mend R
.code
R 1
