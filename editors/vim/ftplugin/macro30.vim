" macro_30 sources: ';' comments, tabs as the program writes them, and a
" fold for each definition, from its "macro" header to its "mend" line
" (zc closes the one under the cursor, zR opens them all).
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring=;\ %s
setlocal comments=:;
setlocal noexpandtab tabstop=8 shiftwidth=8
setlocal foldmethod=expr foldexpr=Macro30Fold(v:lnum) foldlevel=99

if !exists('*Macro30Fold')
  function Macro30Fold(lnum) abort
    let text = getline(a:lnum)
    if text =~? '^[ \t,]*macro\%([ \t,]\|$\)'
      return '>1'
    elseif text =~? '^[ \t,]*mend\%([ \t,;]\|$\)'
      return '<1'
    endif
    return '='
  endfunction
endif

let b:undo_ftplugin = 'setlocal commentstring< comments< expandtab< tabstop< shiftwidth<'
      \ . ' foldmethod< foldexpr< foldlevel<'
