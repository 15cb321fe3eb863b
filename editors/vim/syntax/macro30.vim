" Vim syntax file for the sources of the macro_30 macro processor.
" Put it in ~/.vim/syntax/ and ftdetect/macro30.vim in ~/.vim/ftdetect/.
" Tokens are separated by tabs, blanks and commas; a token that starts with
" ';' starts a comment. Letter case does not matter in the words.
if exists('b:current_syntax')
  finish
endif

syntax case ignore

syntax match macro30Comment /\%(^\|[\t ,]\)\zs;.*$/
syntax match macro30Number /\%(^\|[\t ,]\)\zs-\=\d\+\ze\%([\t ,]\|$\)/
syntax match macro30Positional /\%(^\|[\t ,]\)\zs#\d\ze\%([\t ,]\|$\)/
syntax match macro30Label /^[\t ,]*\zs[^\t ,;:]\+\ze:\%([\t ,]\|$\)/
syntax match macro30Directive /^[\t ,]*\zs\.code\ze\%([\t ,]\|$\)/
syntax match macro30Header /^[\t ,]*\zsmacro\ze\%([\t ,]\|$\)/ nextgroup=macro30Name skipwhite
syntax match macro30Mend /^[\t ,]*\zsmend\ze\%([\t ,]\|$\)/ nextgroup=macro30Name skipwhite
syntax match macro30Name /[^\t ,;]\+/ contained
syntax match macro30Mnemonic /^[\t ,]*\zs\%(ADD\|SUB\|MULT\|JMP\|JNEG\|JPOS\|JZ\|LOAD\|STORE\|READ\|WRITE\|STOP\|CALL\|RET\|ORG\|CONST\|DB\|ENDP\|END\)\ze\%([\t ,]\|$\)/

highlight default link macro30Comment Comment
highlight default link macro30Number Number
highlight default link macro30Positional Identifier
highlight default link macro30Label Label
highlight default link macro30Directive PreProc
highlight default link macro30Header Keyword
highlight default link macro30Mend Keyword
highlight default link macro30Name Function
highlight default link macro30Mnemonic Statement

let b:current_syntax = 'macro30'
