; errors.asm -- a program with four mistakes. macro_30 reports each one
; with the number of its source line, goes on to the end, and writes no
; aa.yy; the exit status is 1.
;
; SWAP x y: exchanges two memory words
macro SWAP x y
        LOAD    x
        STORE   tmp
        LOAD    y
        STORE   x
        LOAD    tmp
        STORE   y
mend SWAP
;
; WAITZ var: waits until var is zero. Line 18: a label in a body must be
; a formal parameter (diagnostic 2).
macro WAITZ var
wait:
        LOAD    var
        JPOS    wait
mend WAITZ
;
; HALT: stops the machine. Line 26: an instruction in a body needs an
; operand (diagnostic 8).
macro HALT
        STOP
mend HALT
;
.code
        READ    a
        READ    b
; Line 33: SWAP takes two arguments (diagnostic 12).
        SWAP    a
        WRITE   a
done:
        WRITE   b
; Line 38: done is already placed (diagnostic 13).
done:
        STOP
