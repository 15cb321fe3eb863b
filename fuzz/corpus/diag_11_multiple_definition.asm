macro M X
LOAD X
mend M
macro m Y
STORE Y
mend m
.code
M A
