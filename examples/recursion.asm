; recursion.asm -- a macro that calls itself. Each call is expanded at
; once, and every call not yet finished keeps its frame on the parameter
; stack, so the expansion never ends by itself: the stack fills up and
; macro_30 stops with "stackfull" (exit status 2). No aa.yy is written.
;
; FILL addr: stores the accumulator at addr, again and again
macro FILL addr
        STORE   addr
        FILL    addr
mend FILL
;
.code
        LOAD    zero
        FILL    buffer
        STOP
