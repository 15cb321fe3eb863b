; multiply.asm -- reads a and b (b >= 0) and writes a * b, computed by
; adding a to the product b times.
;
; Three small macros do the arithmetic on memory words. Their definitions
; come before .code and give no output; each call is replaced by the body
; with the arguments in place of the formal parameters.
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
; DECR var: var := var - 1
macro DECR var
        LOAD    var
        SUB     one
        STORE   var
mend DECR
;
.code
        ORG     0
        READ    a
        READ    b
        MOVE    zero, prod      ; prod := 0
loop:
        LOAD    b               ; while b /= 0
        JZ      done
        ADDTO   prod, a         ;   prod := prod + a
        DECR    b               ;   b := b - 1
        JMP     loop
done:
        WRITE   prod
        STOP
;
a:
        DB      1
b:
        DB      1
prod:
        DB      1
zero:
        CONST   0
one:
        CONST   1
        END
