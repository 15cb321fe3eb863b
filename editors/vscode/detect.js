// What the extension decides without VS Code: which *.asm documents are
// macro_30 sources, and which program it starts as the language server.
// The same rules as editors/vim/ftdetect/macro30.vim and macro30.el.
const path = require('node:path');

// A document is a macro_30 source when one of its first 5 lines is a
// comment naming macro_30, or when, in its first 1000 lines, a line is a
// header "macro NAME" or a ".code" line (any letter case, after blanks, tabs
// or commas) and no line is a ".model", ".data" or ".stack" directive of
// another assembler.
function isMacro30Source(text) {
  const lines = text.split(/\r?\n/, 1000);
  let ours = false;
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    if (i < 5 && /^[\t ,]*;.*\bmacro_30\b/i.test(line)) return true;
    if (/^[\t ,]*\.(model|data|stack)\b/i.test(line)) return false;
    if (/^[\t ,]*(macro[\t ,]+[^\t ,;]|\.code([\t ,;]|$))/i.test(line)) ours = true;
  }
  return ours;
}

// The program to start: the setting macro30.server.path, "macro_30" when it
// is empty. Node starts a program by its file's name: on Windows a name
// without an extension gets ".exe", so that "macro_30" finds macro_30.exe on
// the PATH as a console would.
function serverCommand(setting, platform) {
  let command = typeof setting === 'string' && setting.trim() !== '' ? setting.trim() : 'macro_30';
  if (platform === 'win32' && path.win32.extname(command) === '') command += '.exe';
  return command;
}

module.exports = { isMacro30Source, serverCommand };
