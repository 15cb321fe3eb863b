# The shipped examples: each NAME.asm must give the NAME.aa.yy beside it, or
# the console text and exit status in NAME.console and NAME.status.
add_test(NAME examples
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/examples/check.sh $<TARGET_FILE:macro_30>)
