macro M X
LOAD X
mend M
macro OPEN Y
M Y
LOAD Y
