.code
LOAD A
mend
STORE B
