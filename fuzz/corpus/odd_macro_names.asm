macro macro A
LOAD A
mend macro
macro X: B
STORE B
mend X:
macro .code
mend .code
.code
X: 1
macro 2
