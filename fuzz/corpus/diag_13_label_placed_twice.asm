.code
L:
LOAD A
l:
L:
