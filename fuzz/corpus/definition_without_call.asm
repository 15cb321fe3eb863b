macro UNUSED X
LOAD X
mend UNUSED
.code
STOP
