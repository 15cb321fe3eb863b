" ALE: the diagnostics, hover (:ALEHover), go to definition (:ALEGoToDefinition)
" and completion of macro_30's language server, "macro_30 --lsp", for
" macro30 buffers, with editors/vim on the 'runtimepath'; ALE's own
" :ALERename and :ALECodeAction rename and apply the quick fixes. Set
" g:ale_macro30_macro_30_executable for a program that is not on the PATH,
" and g:ale_macro30_macro_30_warnings to the command line's warning options
" the server is to take, as ['-Wno-long-line', '-Werror'].
call ale#Set('macro30_macro_30_executable', 'macro_30')
call ale#Set('macro30_macro_30_warnings', [])

call ale#linter#Define('macro30', {
\   'name': 'macro_30',
\   'lsp': 'stdio',
\   'executable': {buffer -> ale#Var(buffer, 'macro30_macro_30_executable')},
\   'command': '%e --lsp',
\   'project_root': {buffer -> fnamemodify(bufname(buffer), ':p:h')},
\   'initialization_options': {buffer -> {'warnings': ale#Var(buffer, 'macro30_macro_30_warnings')}},
\})
