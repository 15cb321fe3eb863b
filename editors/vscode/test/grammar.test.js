// The TextMate grammar, loaded as VS Code loads it (vscode-textmate with the
// Oniguruma regular expressions), over every shipped example and over lines
// of each kind whose scopes are known.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

const here = __dirname;
const examples = path.join(here, '..', '..', '..', 'examples');

async function loadGrammar() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) => {
      if (scopeName !== 'source.macro30') return null;
      const file = path.join(here, '..', 'syntaxes', 'macro30.tmLanguage.json');
      return textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
    },
  });
  return registry.loadGrammar('source.macro30');
}

// Each token of each line as "text=scope", the last scope of the token only,
// the separators around it and between tokens left out.
function tokenize(grammar, text) {
  let stack = textmate.INITIAL;
  return text.split('\n').map((line) => {
    const result = grammar.tokenizeLine(line, stack);
    stack = result.ruleStack;
    return result.tokens
      .map((t) => [
        line.slice(t.startIndex, t.endIndex).replace(/^[\t ,]+|[\t ,]+$/g, ''),
        t.scopes[t.scopes.length - 1],
      ])
      .filter(([word]) => word !== '')
      .map(([word, scope]) => `${word}=${scope.replace(/\.macro30$/, '')}`);
  });
}

test('each kind of line gets its scopes', async () => {
  const grammar = await loadGrammar();
  const cases = [
    ['macro WAIT lab, var ; wait', ['macro=keyword.control.macro', 'WAIT=entity.name.function.macro',
      'lab=variable.parameter', 'var=variable.parameter', '; wait=comment.line.semicolon']],
    ['MEND wait', ['MEND=keyword.control.mend', 'wait=entity.name.function.macro']],
    ['.code', ['.code=keyword.control.directive']],
    ['spin:', ['spin=entity.name.label', ':=punctuation.separator.label']],
    ['\tload\tcount ; the comment', ['load=keyword.other.mnemonic', 'count=source',
      '; the comment=comment.line.semicolon']],
    ['JPOS #1', ['JPOS=keyword.other.mnemonic', '#1=variable.other.positional']],
    ['CONST -12', ['CONST=keyword.other.mnemonic', '-12=constant.numeric.decimal']],
    ['WAIT spin, 3', ['WAIT=entity.name.function.call', 'spin=source', '3=constant.numeric.decimal']],
    ['; a line of comment', ['; a line of comment=comment.line.semicolon']],
    ['LOADX a;b', ['LOADX=entity.name.function.call', 'a;b=source']],
  ];
  for (const [line, scopes] of cases) {
    assert.deepStrictEqual(tokenize(grammar, line)[0], scopes, line);
  }
});

test('every example is coloured: each first word and each comment', async () => {
  const grammar = await loadGrammar();
  const sources = fs.readdirSync(examples).filter((f) => f.endsWith('.asm'));
  assert.ok(sources.length > 0, 'no examples found');
  for (const name of sources) {
    const text = fs.readFileSync(path.join(examples, name), 'latin1').replace(/\r/g, '');
    const lines = tokenize(grammar, text);
    text.split('\n').forEach((line, i) => {
      const first = line.split(/[\t ,]+/).find((w) => w !== '');
      if (first === undefined) return;
      const tokens = lines[i];
      assert.ok(tokens.length > 0, `${name}:${i + 1}: no tokens`);
      assert.notStrictEqual(tokens[0].split('=').pop(), 'source', `${name}:${i + 1}: ${line}`);
      if (first.startsWith(';')) {
        assert.match(tokens[0], /=comment\.line\.semicolon$/, `${name}:${i + 1}`);
      }
    });
  }
});
