macro W0 X
LOAD X
mend W0
macro W1 X
W0 X
W0 X
mend W1
macro W2 X
W1 X
W1 X
mend W2
macro W3 X
W2 X
W2 X
mend W3
macro W4 X
W3 X
W3 X
mend W4
macro W5 X
W4 X
W4 X
mend W5
macro W6 X
W5 X
W5 X
mend W6
macro W7 X
W6 X
W6 X
mend W7
macro W8 X
W7 X
W7 X
mend W8
macro W9 X
W8 X
W8 X
mend W9
macro W10 X
W9 X
W9 X
mend W10
macro W11 X
W10 X
W10 X
mend W11
macro W12 X
W11 X
W11 X
mend W12
macro W13 X
W12 X
W12 X
mend W13
macro W14 X
W13 X
W13 X
mend W14
macro W15 X
W14 X
W14 X
mend W15
.code
W15 VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV
