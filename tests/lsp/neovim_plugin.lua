-- Run inside Neovim started as a user starts it, with the shipped plugin on
-- 'runtimepath' (the test's init.lua) and the file M30_FILE given on the
-- command line. Writes to M30_OUT what the user meets: the file type, the
-- colours and the fold of the source, the diagnostics that arrive, the
-- hover that K opens, where gd lands, that ":set ft=macro30" on another
-- buffer raises nothing, and which *.asm files of M30_OTHERS become ours.
-- Each wait is bounded; what never came is written as such.
local out_path = assert(os.getenv('M30_OUT'))
local out = {}
local function say(line) table.insert(out, line) end
local buf = vim.api.nvim_get_current_buf()

say('filetype ' .. vim.bo.filetype .. ', syntax ' .. tostring(vim.b.current_syntax) ..
  ', foldmethod ' .. vim.wo.foldmethod)
vim.api.nvim_win_set_cursor(0, { 2, 0 })
local folded, fold_error = pcall(vim.cmd, 'normal! zc')
if not folded then say('zc: ' .. tostring(fold_error)) end
say(string.format('zc on line 2 closes lines %d to %d', vim.fn.foldclosed(2), vim.fn.foldclosedend(2)))
pcall(vim.cmd, 'normal! zR')

if not vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20) then
  say('no diagnostics')
end
for _, d in ipairs(vim.diagnostic.get(buf)) do
  say(string.format('diagnostic %d:%d %s', d.lnum, d.col, d.message))
end

-- K: the hover's floating window, with the lines it shows.
local function floats()
  local found = {}
  for _, win in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(win).relative ~= '' then table.insert(found, win) end
  end
  return found
end
local call = vim.fn.search('^\\s*TWICE ', 'w')
vim.api.nvim_win_set_cursor(0, { call, 2 })
vim.cmd('normal K')
if vim.wait(5000, function() return #floats() > 0 end, 20) then
  -- Its first line names the macro; how it is marked up is the server's.
  local first = vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(floats()[1]), 0, 1, false)[1]
  say('K shows a hover of ' .. (first:match('macro %w+') or first))
  vim.api.nvim_win_close(floats()[1], true)
else
  say('K shows nothing')
end

-- gd: the cursor on the macro's header.
vim.api.nvim_win_set_cursor(0, { call, 2 })
vim.cmd('normal gd')
vim.wait(5000, function() return vim.api.nvim_win_get_cursor(0)[1] ~= call end, 20)
say('gd lands on line ' .. vim.api.nvim_win_get_cursor(0)[1] .. ': ' .. vim.api.nvim_get_current_line())

-- The file type set by hand on a scratch buffer.
vim.cmd('enew')
local ok, err = pcall(vim.cmd, 'set filetype=macro30')
say(':set ft=macro30 on a new buffer: ' .. (ok and 'no error' or tostring(err)))

for name in (os.getenv('M30_OTHERS') or ''):gmatch('[^:]+') do
  vim.cmd('edit ' .. vim.fn.fnameescape(name))
  say(vim.fn.fnamemodify(name, ':t') .. ' is ' .. vim.bo.filetype)
end

vim.fn.writefile(out, out_path)
vim.cmd('qall!')
