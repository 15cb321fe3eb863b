macro M A
LOAD #1
STORE #9
ADD #
SUB #0
JMP A
mend M
.code
M #1
LOAD #2
M #
