macro M X
LOAD X
mend N
macro P Y
STORE Y
mend
.code
M A
P B
