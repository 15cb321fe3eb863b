; a program

.code
   ; indented comment
LOAD A ; trailing comment
	
,,,
;
STOP
