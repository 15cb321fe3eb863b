macro M X
LOAD X
mend M
M A
STORE B
