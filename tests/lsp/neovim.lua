-- Neovim as the language server's client: opens the file M30_FILE, starts
-- "M30_PROGRAM --lsp" with vim.lsp.start_client, and writes to M30_OUT what
-- the editor got: the diagnostics of vim.diagnostic.get() with their related
-- information, hovers on the first call in the program and on the call in
-- A's body, where go-to-definition lands from the first call and from the
-- parameter in A's body, then the server's exit code once the client
-- stopped it. Each wait is bounded; a result that never came is written as
-- such.
local program = assert(os.getenv('M30_PROGRAM'))
local file = assert(os.getenv('M30_FILE'))
local out_path = assert(os.getenv('M30_OUT'))
local out = {}
local function say(line) table.insert(out, line) end

vim.cmd('edit ' .. vim.fn.fnameescape(file))
local buf = vim.api.nvim_get_current_buf()
local exit_code
local client_id = vim.lsp.start_client({
  name = 'macro_30',
  cmd = { program, '--lsp' },
  root_dir = vim.fn.fnamemodify(file, ':h'),
  on_exit = function(code) exit_code = code end,
})
if client_id == nil then
  vim.fn.writefile({ 'the server did not start' }, out_path)
  vim.cmd('qall!')
end
vim.lsp.buf_attach_client(buf, client_id)
local client = vim.lsp.get_client_by_id(client_id)

if not vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 10) then
  say('no diagnostics')
end
for _, d in ipairs(vim.diagnostic.get(buf)) do
  local lsp = d.user_data and d.user_data.lsp or {}
  say(string.format('diagnostic %d:%d-%d:%d severity %d code %s: %s', d.lnum, d.col, d.end_lnum,
    d.end_col, d.severity, tostring(lsp.code), d.message))
  for _, r in ipairs(lsp.relatedInformation or {}) do
    local range = r.location.range
    say(string.format('  related %d:%d-%d:%d: %s', range.start.line, range.start.character,
      range['end'].line, range['end'].character, r.message))
  end
end

-- Puts the cursor on line `line` (from 1), column `column` (from 0), and
-- writes the hover there, or where go-to-definition from there lands.
local function hover_at(line, column)
  vim.api.nvim_win_set_cursor(0, { line, column })
  local params = vim.lsp.util.make_position_params()
  local hover = client.request_sync('textDocument/hover', params, 5000, buf)
  if hover and hover.result then
    for _, text in ipairs(vim.split(hover.result.contents.value, '\n', { plain = true })) do
      say('hover ' .. text)
    end
  else
    say('no hover')
  end
end

local function definition_from(line, column)
  vim.api.nvim_win_set_cursor(0, { line, column })
  local params = vim.lsp.util.make_position_params()
  local found = client.request_sync('textDocument/definition', params, 5000, buf)
  if found and found.result then
    vim.lsp.util.jump_to_location(found.result, client.offset_encoding)
    local at = vim.api.nvim_win_get_cursor(0)
    say(string.format('definition from %d:%d at line %d column %d: %s', line, column, at[1], at[2],
      vim.api.nvim_get_current_line()))
  else
    say('no definition')
  end
end

-- The first call of A in the program, its name under the cursor; then the
-- call of B in A's body, and the parameter it passes.
local call = vim.fn.search('^  A ', 'w')
hover_at(call, 2)
definition_from(call, 2)
hover_at(5, 2)
definition_from(5, 4)

vim.lsp.stop_client(client_id)
if not vim.wait(10000, function() return exit_code ~= nil end, 10) then
  say('the server did not exit')
else
  say('server exit code ' .. exit_code)
end

vim.fn.writefile(out, out_path)
vim.cmd('qall!')
