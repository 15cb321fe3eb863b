# The manual page must render without a single groff warning; the test is
# skipped where groff is not installed.
add_test(NAME manual_page_renders
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/doc/check-manual.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/doc/macro_30.1)
set_tests_properties(manual_page_renders PROPERTIES SKIP_RETURN_CODE 77)

# The marked examples of README.md, the tour, the command-line mode's page
# and the manual page, run against the built program: the docs must show what
# it prints and writes, to the byte.
add_test(NAME doc_examples
         COMMAND bash doc/check-examples.sh $<TARGET_FILE:macro_30> README.md doc/tour.md
                 doc/command-line.md doc/macro_30.1
         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
