macro A X
LOAD X
B X
mend A
macro B Y
STORE Y
A Y
mend B
.code
A 1
