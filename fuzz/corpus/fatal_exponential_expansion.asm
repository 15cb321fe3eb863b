macro D0 X
LOAD X
STORE X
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
macro D7 X
D6 X
D6 X
mend D7
macro D8 X
D7 X
D7 X
mend D8
macro D9 X
D8 X
D8 X
mend D9
macro D10 X
D9 X
D9 X
mend D10
macro D11 X
D10 X
D10 X
mend D11
macro D12 X
D11 X
D11 X
mend D12
macro D13 X
D12 X
D12 X
mend D13
macro D14 X
D13 X
D13 X
mend D14
.code
D14 V
