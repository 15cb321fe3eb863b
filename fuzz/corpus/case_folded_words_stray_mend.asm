MACRO Twice v
load v
LOAD V
MEND twice
.CODE
twice x
TWICE y
Mend
