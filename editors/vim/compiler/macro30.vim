" :compiler macro30, then :make: the messages of "macro_30 FILE" in the
" quickfix list, each at its file, line and column. vim counts a column in
" bytes (a tab as one), so the program is asked for byte columns; the
" source line and caret under each message are left out.
if exists('current_compiler')
  finish
endif
let current_compiler = 'macro30'

CompilerSet makeprg=macro_30\ -fno-diagnostics-show-caret\ -fdiagnostics-column-unit=byte\ %:S
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,%f:%l:%c:\ %tarning:\ %m,%f:%l:%c:\ %tote:\ %m,%f:\ %trror:\ %m,%f:\ %tarning:\ %m,%f:\ %tote:\ %m,%-G%.%#
