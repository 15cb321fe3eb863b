; nested.asm -- diagnostics raised in nested calls, for the listing.
;
; MARK places the label it is passed; THREE calls MARK three times and NINE
; calls THREE three times, so each call of NINE places its label nine times,
; two levels down. The program places x itself, then calls NINE three times
; with x: the expansions place xa to xz, and the 27th placement finds no
; suffix left (diagnostic 16, under the line of the expansion that raised it).
; TWICE calls MARK with one argument too many (diagnostic 6, raised when the
; body line is recorded).
macro MARK lab
lab:
mend MARK
macro THREE lab
        MARK    lab
        MARK    lab
        MARK    lab
mend THREE
macro NINE lab
        THREE   lab
        THREE   lab
        THREE   lab
mend NINE
macro TWICE lab
        MARK    lab, lab
mend TWICE
.code
x:
        NINE    x
        NINE    x
        NINE    x
        STOP ;  the comment is taken for the operand
