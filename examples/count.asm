; count.asm -- writes 10, 9, ..., 1, one number to a line.
;
; No macros here: each instruction and each label is copied to aa.yy,
; comments and comment lines are dropped. A blank line would be copied
; as an instruction with neither mnemonic nor operand (two tabs), so the
; gaps in this file are comment lines.
;
.code
        ORG     0
        LOAD    ten             ; n := 10
        STORE   n
next:
        WRITE   n
        LOAD    n               ; n := n - 1
        SUB     one
        STORE   n
        JPOS    next            ; again while n > 0
        STOP
;
; data
ten:
        CONST   10
one:
        CONST   1
n:
        DB      1
        END
