-- macro_30's language server in Neovim (0.8 or later): put this file in
-- ~/.config/nvim/plugin/ (or paste it into init.lua). Every *.asm buffer
-- becomes the macro30 file type and gets a client of "macro_30 --lsp":
-- diagnostics as you type, K for hover, gd (or vim.lsp.buf.definition()) to
-- go to a macro's header or a label, and completion through omnifunc.
vim.filetype.add({ extension = { asm = 'macro30' } })

vim.api.nvim_create_autocmd('FileType', {
  pattern = 'macro30',
  callback = function(args)
    vim.bo[args.buf].commentstring = '; %s'
    vim.lsp.start({
      name = 'macro_30',
      cmd = { 'macro_30', '--lsp' },
      root_dir = vim.fs.dirname(vim.api.nvim_buf_get_name(args.buf)),
    })
    vim.keymap.set('n', 'gd', vim.lsp.buf.definition, { buffer = args.buf })
  end,
})
