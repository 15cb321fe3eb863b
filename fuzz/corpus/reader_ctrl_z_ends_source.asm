.code
LOAD A
STORE B
