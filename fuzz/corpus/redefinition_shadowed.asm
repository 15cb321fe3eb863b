macro M X
LOAD X
mend M
macro N Y
M Y
mend N
macro M Z
N Z
mend M
.code
M 1
N 2
