macro D0 X
LOAD X
mend D0
macro D1 X
D0 X
D0 X
mend D1
macro D2 X
D1 X
D1 X
mend D2
macro D3 X
D2 X
D2 X
mend D3
macro D4 X
D3 X
D3 X
mend D4
macro D5 X
D4 X
D4 X
mend D5
macro D6 X
D5 X
D5 X
mend D6
.code
D6 V
