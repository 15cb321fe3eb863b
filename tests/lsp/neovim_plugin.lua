-- Run inside Neovim started as a user starts it, with the shipped plugin on
-- 'runtimepath' (the test's init.lua) and the file M30_FILE given on the
-- command line. Writes to M30_OUT what the user meets: the file type, the
-- colours and the fold of the source, the diagnostics that arrive, the
-- hover that K opens, where gd lands, what :Macro30Expand and
-- :Macro30Output show, the diagnostics after :Macro30Warnings, what the
-- quick fix and the rename keys do, that ":set ft=macro30" on another
-- buffer raises nothing, and which *.asm files of M30_OTHERS become ours.
-- Each wait is bounded; what never came is written as such.
local out_path = assert(os.getenv('M30_OUT'))
local out = {}
local function say(line) table.insert(out, line) end
local buf = vim.api.nvim_get_current_buf()

-- What fails on the way is written too, and Neovim ends all the same.
local probed, probe_error = pcall(function()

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
local severities = { 'error', 'warning', 'information', 'hint' }
local function say_diagnostics()
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    say(string.format('diagnostic %d:%d %s: %s', d.lnum, d.col, severities[d.severity], d.message))
  end
end
say_diagnostics()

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

-- The two views, each in its split: what the split shows and its title.
local function say_view(command, name)
  vim.cmd(command)
  local view_buf = vim.fn.bufnr(name)
  if not vim.wait(5000, function()
    return vim.fn.bufnr(name) ~= -1 and vim.fn.bufwinid(vim.fn.bufnr(name)) ~= -1
  end, 20) then
    say(command .. ' shows nothing')
    return
  end
  view_buf = vim.fn.bufnr(name)
  say(command .. ': ' .. vim.wo[vim.fn.bufwinid(view_buf)].statusline)
  for _, line in ipairs(vim.api.nvim_buf_get_lines(view_buf, 0, -1, false)) do
    say('  | ' .. line)
  end
  say('  cursor stays in ' .. vim.fn.fnamemodify(vim.api.nvim_buf_get_name(0), ':t'))
end
vim.api.nvim_win_set_cursor(0, { call, 2 })
say_view('Macro30Expand', 'macro_30 expansion')
say_view('Macro30Output', 'macro_30 output')

-- The warnings changed in the running server: the dropped token no longer
-- an error (-Werror in init.lua), then not looked for at all.
local function changed_diagnostics(command)
  local before = vim.inspect(vim.diagnostic.get(buf))
  vim.cmd(command)
  if not vim.wait(5000, function() return vim.inspect(vim.diagnostic.get(buf)) ~= before end, 20) then
    say(command .. ' changes nothing')
  end
  say(command .. ':')
  say_diagnostics()
end
changed_diagnostics('Macro30Warnings -Wall')
changed_diagnostics('Macro30Warnings -Wno-dropped-token')

-- The keys, pressed as a user presses them, the choice and the new name
-- typed at Neovim's prompts.
local function after_key(keys, what)
  local before = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n')
  vim.cmd('normal ' .. vim.api.nvim_replace_termcodes(keys, true, false, true))
  if not vim.wait(5000, function()
    return table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n') ~= before
  end, 20) then
    say(what .. ' changes nothing')
    return
  end
  say(what .. ':')
  for n, line in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
    say(string.format('  %d | %s', n, line))
  end
end
vim.ui.select = function(items, opts, on_choice)
  local titles = {}
  for _, item in ipairs(items) do
    table.insert(titles, ((opts.format_item or tostring)(item)))
  end
  say('  offered: ' .. table.concat(titles, '; '))
  on_choice(items[1], 1)
end
vim.ui.input = function(_, on_confirm) on_confirm('THRICE') end
vim.api.nvim_win_set_cursor(0, { vim.fn.search('LAOD', 'w'), 3 })
after_key('<leader>ca', '<leader>ca on LAOD')
vim.api.nvim_win_set_cursor(0, { call, 3 })
after_key('<leader>rn', '<leader>rn THRICE on a call')

-- The file type set by hand on a scratch buffer.
vim.cmd('enew')
local ok, err = pcall(vim.cmd, 'set filetype=macro30')
say(':set ft=macro30 on a new buffer: ' .. (ok and 'no error' or tostring(err)))

for name in (os.getenv('M30_OTHERS') or ''):gmatch('[^:]+') do
  vim.cmd('edit ' .. vim.fn.fnameescape(name))
  say(vim.fn.fnamemodify(name, ':t') .. ' is ' .. vim.bo.filetype)
end
end)
if not probed then say('error: ' .. (tostring(probe_error):gsub('\n', ' | '))) end

vim.fn.writefile(out, out_path)
vim.cmd('qall!')
