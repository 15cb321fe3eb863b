macro mend A
LOAD A
mend mend
.code
LOAD B
