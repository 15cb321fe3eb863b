" Which *.asm files are macro_30 sources: a file is one when it says so,
" since *.asm is also the name of every other assembler's sources. It is
" one when, in its first 1000 lines,
"   - a line is a header "macro NAME" or a ".code" line (any letter case,
"     after blanks, tabs or commas), and no line is a ".model", ".data" or
"     ".stack" directive of another assembler; or
"   - one of its first 5 lines is a comment that names macro_30
"     ("; macro_30 source"), whatever follows.
" (With 'modeline' on, "; vim: set filetype=macro30:" works too.) vim's own
" detection of *.asm runs first and sets "asm"; this runs after it and
" replaces that, which setfiletype would not do; the asm plugin's mark is
" dropped first, or ours would take the buffer for done.
function! s:IsMacro30Source() abort
  let ours = 0
  for lnum in range(1, min([line('$'), 1000]))
    let text = getline(lnum)
    if lnum <= 5 && text =~? '^[ \t,]*;.*\<macro_30\>'
      return 1
    elseif text =~? '^[ \t,]*\.\%(model\|data\|stack\)\>'
      return 0
    elseif text =~? '^[ \t,]*\%(macro[ \t,]\+[^ \t,;]\|\.code\%([ \t,;]\|$\)\)'
      let ours = 1
    endif
  endfor
  return ours
endfunction

" In a group of its own, so that sourcing this file again (the Neovim plugin
" does, from beside it) replaces the command rather than doubling it.
augroup macro30_detect
  autocmd!
  autocmd BufRead,BufNewFile *.asm,*.ASM
        \ if s:IsMacro30Source() | unlet! b:did_ftplugin | set filetype=macro30 | endif
augroup END
