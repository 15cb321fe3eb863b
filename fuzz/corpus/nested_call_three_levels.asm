macro M1 A
LOAD A
mend M1
macro M2 B C
M1 B
M1 C
mend M2
macro M3 D
M2 D D
STORE D
M1 K
mend M3
.code
M3 Z
M2 X Y
M1 W
