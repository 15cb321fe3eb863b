macro A X Y
LOAD X
STORE Y
mend A
macro B Z
A Z
A Z Z Z
mend B
.code
B Q
