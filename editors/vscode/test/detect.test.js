// What the extension decides by itself, with the files it ships: the
// regular expressions VS Code compiles from package.json and
// language-configuration.json (as JavaScript's RegExp, which is what VS Code
// uses for them), which *.asm documents are ours, and the program started.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { isMacro30Source, serverCommand } = require('../detect');

const root = path.join(__dirname, '..');
const configuration = JSON.parse(fs.readFileSync(path.join(root, 'language-configuration.json')));
const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json')));

test('the folding markers fold each definition, in any letter case', () => {
  const start = new RegExp(configuration.folding.markers.start);
  const end = new RegExp(configuration.folding.markers.end);
  const cases = [
    // line, starts a fold, ends one
    ['macro INCR X', true, false],
    ['\tMACRO\tINCR', true, false],
    [',Macro,X', true, false],
    ['macro', true, false],
    ['mend INCR', false, true],
    ['  MEND', false, true],
    ['mend;done', false, true],
    ['macros are nice', false, false],
    ['mending', false, false],
    ['; macro INCR', false, false],
    ['LOAD macro', false, false],
  ];
  for (const [line, starts, ends] of cases) {
    assert.strictEqual(start.test(line), starts, `start: ${line}`);
    assert.strictEqual(end.test(line), ends, `end: ${line}`);
  }
});

test('the word pattern and the first line compile as JavaScript', () => {
  assert.ok(new RegExp(configuration.wordPattern).test('INCR'));
  const firstLine = new RegExp(manifest.contributes.languages[0].firstLine);
  assert.ok(firstLine.test('; macro_30 source'));
  assert.ok(firstLine.test('\t; a MACRO_30 program'));
  assert.ok(!firstLine.test('; macro_300'));
  assert.ok(!firstLine.test('LOAD macro_30'));
});

test('an *.asm document is ours by what it holds', () => {
  const filler = '; filler\n'.repeat(1200);
  const cases = [
    ['macro INCR X\n  LOAD X\nmend INCR\n.code\n  INCR a\n', true],
    ['; a program without macros\r\n\t.CODE\r\n\tLOAD a\r\n', true],
    ['; macro_30 source, written before its first line\n', true],
    ['\n\n\n\n\n; macro_30 at line 6 is no marker\n', false],
    ['section .text\nglobal _start\n_start:\n  mov eax, 1\n', false],
    ['%macro PRINT 1\n  mov eax, %1\n%endmacro\n', false],
    ['.model small\n.stack 100h\n.code\nmain proc\n', false],
    ['.code\n.data\n', false],
    ['MACRO\nmacros are nice\n.codes\n', false],
    [filler + '.code\n', false],
    ['', false],
  ];
  for (const [text, ours] of cases) {
    assert.strictEqual(isMacro30Source(text), ours, JSON.stringify(text.slice(0, 40)));
  }
});

test('the server program, by the setting and the system', () => {
  const cases = [
    // setting, platform, program started
    ['macro_30', 'linux', 'macro_30'],
    ['', 'linux', 'macro_30'],
    [undefined, 'darwin', 'macro_30'],
    ['  /opt/m30/bin/macro_30 ', 'linux', '/opt/m30/bin/macro_30'],
    ['macro_30', 'win32', 'macro_30.exe'],
    ['', 'win32', 'macro_30.exe'],
    ['C:\\Tools\\macro_30', 'win32', 'C:\\Tools\\macro_30.exe'],
    ['C:\\Tools\\macro_30.exe', 'win32', 'C:\\Tools\\macro_30.exe'],
    ['C:\\Tools\\m30.cmd', 'win32', 'C:\\Tools\\m30.cmd'],
  ];
  for (const [setting, platform, program] of cases) {
    assert.strictEqual(serverCommand(setting, platform), program, `${setting} on ${platform}`);
  }
});

test('the restart command is contributed and registered', () => {
  const source = fs.readFileSync(path.join(root, 'extension.js'), 'utf8');
  for (const { command } of manifest.contributes.commands) {
    assert.ok(source.includes(`registerCommand('${command}'`), command);
  }
});
