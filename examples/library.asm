; library.asm -- a small macro library and a main program that uses it.
;
; The main program reads n (n >= 1) and writes 1 + 2 + ... + n, then
; n * n by repeated addition, then n, n - 1, ..., 1.
;
; TIMES and COUNTDOWN place a label, which the caller names. The main
; program calls them three times with the same name, loop: the first
; expansion places loop, the next ones loopa and loopb, and each jump
; goes to the label of its own expansion.
;
; ---- the library ------------------------------------------------------
;
; MOVE from to: to := from
macro MOVE from to
        LOAD    from
        STORE   to
mend MOVE
;
; ADDTO var amount: var := var + amount
macro ADDTO var amount
        LOAD    var
        ADD     amount
        STORE   var
mend ADDTO
;
; SUBFROM var amount: var := var - amount
macro SUBFROM var amount
        LOAD    var
        SUB     amount
        STORE   var
mend SUBFROM
;
; DECR var: var := var - 1, which stays in the accumulator
macro DECR var
        SUBFROM var, one        ; a call inside a body, with a literal
mend DECR
;
; TIMES lab count var amount: adds amount to var count times (count >= 1);
; count ends at 0
macro TIMES lab count var amount
lab:
        ADDTO   var, amount
        DECR    count           ; DECR calls SUBFROM: two levels down
        JPOS    lab
mend TIMES
;
; COUNTDOWN lab count: writes count, count - 1, ..., 1; count ends at 0
macro COUNTDOWN lab count
lab:
        WRITE   count
        DECR    count
        JPOS    lab
mend COUNTDOWN
;
; ---- the main program -------------------------------------------------
;
.code
        ORG     0
        READ    n
;
        MOVE    n, k            ; sum := n + (n - 1) + ... + 1
        MOVE    zero, sum
        TIMES   loop, k, sum, k
        WRITE   sum
;
        MOVE    n, k            ; square := n added n times
        MOVE    zero, square
        TIMES   loop, k, square, n
        WRITE   square
;
        MOVE    n, k
        COUNTDOWN loop, k
        STOP
;
n:
        DB      1
k:
        DB      1
sum:
        DB      1
square:
        DB      1
zero:
        CONST   0
one:
        CONST   1
        END
