é:
.code
LOAD €
STORE �
