" *.asm files are sources of the macro_30 macro processor.
autocmd BufRead,BufNewFile *.asm setfiletype macro30
