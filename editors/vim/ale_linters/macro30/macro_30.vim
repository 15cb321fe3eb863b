" ALE: the diagnostics, hover (:ALEHover), go to definition (:ALEGoToDefinition)
" and completion of macro_30's language server, "macro_30 --lsp", for
" macro30 buffers, with editors/vim on the 'runtimepath'. Set
" g:ale_macro30_macro_30_executable for a program that is not on the PATH.
call ale#Set('macro30_macro_30_executable', 'macro_30')

call ale#linter#Define('macro30', {
\   'name': 'macro_30',
\   'lsp': 'stdio',
\   'executable': {buffer -> ale#Var(buffer, 'macro30_macro_30_executable')},
\   'command': '%e --lsp',
\   'project_root': {buffer -> fnamemodify(bufname(buffer), ':p:h')},
\})
