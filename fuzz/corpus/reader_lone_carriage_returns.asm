.code
LOAD ASTORE B

