macro BIG A B C D E F G H I J K
LOAD K
LOAD J
LOAD A
mend BIG
.code
BIG 1 2 3 4 5 6 7 8 9 10 11
