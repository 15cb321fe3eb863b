-- macro_30 in Neovim, 0.7 (Debian 12's) and later. Install: put editors/neovim
-- on 'runtimepath' (in init.lua: vim.opt.runtimepath:prepend('/path/to/editors/neovim'),
-- or a plugin manager's local plugin), with editors/vim beside it as shipped:
-- the plugin takes the colours, the folds and the file detection from there.
--
-- A *.asm file that is a macro_30 source (editors/vim/ftdetect/macro30.vim
-- says which) becomes the macro30 file type and gets a client of
-- "macro_30 --lsp": diagnostics as you type, K for hover, gd to go to a
-- macro's header or a label, gr for references, completion through
-- omnifunc (CTRL-X CTRL-O), and zc / zo on a definition's fold. Set
-- vim.g.macro30_server = { '/path/to/macro_30', '--lsp' } for a program that
-- is not on the PATH.
if vim.g.loaded_macro30 then
  return
end
vim.g.loaded_macro30 = true

local function warn(text)
  vim.schedule(function() vim.notify('macro_30: ' .. text, vim.log.levels.WARN) end)
end

-- editors/vim, beside this file's folder: on 'runtimepath' for the syntax
-- and ftplugin files, and its detection sourced, since Neovim read the
-- ftdetect files before it loaded plugins.
local source = debug.getinfo(1, 'S').source:gsub('^@', '')
local shipped = vim.fn.fnamemodify(source, ':p:h:h:h') .. '/vim'
if vim.fn.isdirectory(shipped) == 1 then
  if not vim.tbl_contains(vim.opt.runtimepath:get(), shipped) then
    vim.opt.runtimepath:append(shipped)
  end
  vim.cmd('source ' .. vim.fn.fnameescape(shipped .. '/ftdetect/macro30.vim'))
elseif #vim.api.nvim_get_runtime_file('ftdetect/macro30.vim', false) == 0 then
  warn('editors/vim is neither beside this plugin nor on runtimepath: no file is detected')
end

local warned_missing = false

-- One server for the buffers of one folder, as vim.lsp.start (0.8 and
-- later) keeps it; on 0.7, which has only start_client, the same by hand.
local function start(buf)
  local cmd = vim.g.macro30_server or { 'macro_30', '--lsp' }
  if vim.fn.executable(cmd[1]) == 0 then
    if not warned_missing then
      warned_missing = true
      warn(cmd[1] .. ' is not found; set vim.g.macro30_server to the program')
    end
    return
  end
  local root = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buf), ':p:h')
  local config = { name = 'macro_30', cmd = cmd, root_dir = root }
  if vim.lsp.start then
    vim.lsp.start(config, { bufnr = buf })
    return
  end
  for _, client in pairs(vim.lsp.get_active_clients()) do
    if client.name == 'macro_30' and client.config.root_dir == root then
      vim.lsp.buf_attach_client(buf, client.id)
      return
    end
  end
  local id = vim.lsp.start_client(config)
  if id then
    vim.lsp.buf_attach_client(buf, id)
  end
end

vim.api.nvim_create_autocmd('FileType', {
  group = vim.api.nvim_create_augroup('macro30_lsp', { clear = true }),
  pattern = 'macro30',
  callback = function(args)
    local buf = args.buf
    start(buf)
    vim.bo[buf].omnifunc = 'v:lua.vim.lsp.omnifunc'
    -- K hovers by itself only from Neovim 0.10: mapped here for every version.
    local function map(lhs, fn, what)
      vim.keymap.set('n', lhs, fn, { buffer = buf, silent = true, desc = 'macro_30: ' .. what })
    end
    map('K', vim.lsp.buf.hover, 'hover')
    map('gd', vim.lsp.buf.definition, 'go to definition')
    map('gr', vim.lsp.buf.references, 'references')
  end,
})
