-- macro_30 in Neovim, 0.7 (Debian 12's) and later. Install: put editors/neovim
-- on 'runtimepath' (in init.lua: vim.opt.runtimepath:prepend('/path/to/editors/neovim'),
-- or a plugin manager's local plugin), with editors/vim beside it as shipped:
-- the plugin takes the colours, the folds and the file detection from there.
--
-- A *.asm file that is a macro_30 source (editors/vim/ftdetect/macro30.vim
-- says which) becomes the macro30 file type and gets a client of
-- "macro_30 --lsp": diagnostics as you type, K for hover, gd to go to a
-- macro's header or a label, gr for references, completion through
-- omnifunc (CTRL-X CTRL-O), <leader>rn to rename, <leader>ca for the quick
-- fixes, CTRL-S in Insert mode for a call's signature (Neovim 0.10's key),
-- inlay hints where Neovim has them (0.10 and later), and zc / zo on a
-- definition's fold.
-- :Macro30Expand shows the whole expansion of the call under the cursor in
-- a scratch split, :Macro30Output the aa.yy the source makes.
--
-- Set vim.g.macro30_server = { '/path/to/macro_30', '--lsp' } for a program
-- that is not on the PATH, and vim.g.macro30_warnings = { '-Wno-long-line' }
-- (the command line's warning options) for the warnings the server looks
-- for; :Macro30Warnings -Wall -Werror changes them in the running servers.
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
  if vim.g.macro30_warnings then
    config.init_options = { warnings = vim.g.macro30_warnings }
  end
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

-- The macro_30 clients attached to a buffer (0 for the current one), or
-- all of them: vim.lsp.get_clients from 0.10, buf_get_clients before.
local function clients(buf)
  if vim.lsp.get_clients then
    return vim.lsp.get_clients({ name = 'macro_30', bufnr = buf })
  end
  local found = {}
  local all = buf and vim.lsp.buf_get_clients(buf) or vim.lsp.get_active_clients()
  for _, client in pairs(all) do
    if client.name == 'macro_30' then
      table.insert(found, client)
    end
  end
  return found
end

-- A client's request and notify: methods from 0.11 (where the plain
-- calls are deprecated), plain functions before.
local methods = vim.fn.has('nvim-0.11') == 1
local function request(client, method, params, handler, buf)
  if methods then
    return client:request(method, params, handler, buf)
  end
  return client.request(method, params, handler, buf)
end
local function notify(client, method, params)
  if methods then
    return client:notify(method, params)
  end
  return client.notify(method, params)
end

-- One scratch buffer per view, shown in a split beside the source and
-- filled again by each command; coloured as a source, but no file of its
-- own and no server.
local views = {}
local function show(kind, title, text)
  local buf = views[kind]
  if not (buf and vim.api.nvim_buf_is_valid(buf)) then
    buf = vim.api.nvim_create_buf(false, true)
    vim.bo[buf].bufhidden = 'hide'
    vim.api.nvim_buf_set_name(buf, 'macro_30 ' .. kind)
    views[kind] = buf
  end
  local lines = vim.split(text, '\n', { plain = true })
  if lines[#lines] == '' then
    table.remove(lines)
  end
  vim.bo[buf].modifiable = true
  vim.api.nvim_buf_set_lines(buf, 0, -1, false, lines)
  vim.bo[buf].modifiable = false
  vim.b[buf].macro30_title = title
  local win = vim.fn.bufwinid(buf)
  if win == -1 then
    vim.cmd('vertical belowright sbuffer ' .. buf)
    win = vim.api.nvim_get_current_win()
    vim.cmd('wincmd p')
  end
  vim.wo[win].statusline = title:gsub('%%', '%%%%')
  vim.bo[buf].syntax = 'macro30'
end

-- Asks the buffer's server for one of its views (workspace/executeCommand
-- with the document and the cursor) and shows the answer.
local function view(kind, command)
  local buf = vim.api.nvim_get_current_buf()
  local client = clients(buf)[1]
  if not client then
    warn('no language server for this buffer')
    return
  end
  local params = vim.lsp.util.make_position_params(0, client.offset_encoding)
  local command_params = { command = command, arguments = { params } }
  request(client, 'workspace/executeCommand', command_params, function(err, result)
    if err then
      warn(err.message or tostring(err))
    elseif result == nil or result == vim.NIL then
      warn('the cursor is on no call')
    else
      local title = result.title
      if result.errors and result.errors > 0 then
        local errors = result.errors == 1 and '1 error' or (result.errors .. ' errors')
        title = title .. ' (' .. errors .. ': the command line writes no aa.yy)'
      end
      show(kind, title, result.text)
    end
  end, buf)
end

vim.api.nvim_create_user_command('Macro30Expand', function()
  view('expansion', 'macro_30.expandCall')
end, { desc = 'macro_30: the whole expansion of the call under the cursor' })
vim.api.nvim_create_user_command('Macro30Output', function()
  view('output', 'macro_30.showOutput')
end, { desc = "macro_30: the aa.yy this source makes" })

-- The warning options, as the command line takes them, for the servers
-- started from now on and the ones running.
vim.api.nvim_create_user_command('Macro30Warnings', function(args)
  if #args.fargs == 0 then
    print(table.concat(vim.g.macro30_warnings or {}, ' '))
    return
  end
  vim.g.macro30_warnings = args.fargs
  for _, client in pairs(clients(nil)) do
    notify(client, 'workspace/didChangeConfiguration', { settings = { warnings = args.fargs } })
  end
end, { nargs = '*', desc = "macro_30: the warning options the server takes (-Wall, -Wno-NAME, ...)" })

-- Inlay hints where Neovim has them: vim.lsp.inlay_hint.enable (0.10 and
-- later) takes the buffer once a client is attached.
if vim.fn.exists('##LspAttach') == 1 then
  vim.api.nvim_create_autocmd('LspAttach', {
    group = vim.api.nvim_create_augroup('macro30_hints', { clear = true }),
    callback = function(args)
      local client = vim.lsp.get_client_by_id(args.data.client_id)
      local hints = vim.lsp.inlay_hint
      if client and client.name == 'macro_30' and type(hints) == 'table' and hints.enable then
        pcall(hints.enable, true, { bufnr = args.buf })
      end
    end,
  })
end

vim.api.nvim_create_autocmd('FileType', {
  group = vim.api.nvim_create_augroup('macro30_lsp', { clear = true }),
  pattern = 'macro30',
  callback = function(args)
    local buf = args.buf
    start(buf)
    vim.bo[buf].omnifunc = 'v:lua.vim.lsp.omnifunc'
    -- K hovers by itself only from Neovim 0.10: mapped here for every version.
    local function map(mode, lhs, fn, what)
      vim.keymap.set(mode, lhs, fn, { buffer = buf, silent = true, desc = 'macro_30: ' .. what })
    end
    map('n', 'K', vim.lsp.buf.hover, 'hover')
    map('n', 'gd', vim.lsp.buf.definition, 'go to definition')
    map('n', 'gr', vim.lsp.buf.references, 'references')
    map('n', '<leader>rn', vim.lsp.buf.rename, 'rename')
    map({ 'n', 'x' }, '<leader>ca', vim.lsp.buf.code_action, 'quick fixes')
    map('i', '<C-s>', vim.lsp.buf.signature_help, 'signature')
  end,
})
