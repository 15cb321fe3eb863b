// The colouring of the source in the editor: a small stream language that
// names each field of a line as the pass reads it. A line is a label
// ("NAME:"), or a mnemonic, a macro call, "macro NAME P1 P2 ...",
// "mend NAME" or ".code" followed by its operands; fields are parted by tabs,
// blanks and commas; ';' starts a comment. Only the colour depends on this:
// what a line means is what the pass says.
'use strict';

import {StreamLanguage} from '@codemirror/language';

const kMnemonics = new Set(['ADD', 'SUB', 'MULT', 'JMP', 'JNEG', 'JPOS', 'JZ', 'LOAD', 'STORE',
                            'READ', 'WRITE', 'STOP', 'CALL', 'RET', 'ORG', 'CONST', 'DB', 'ENDP',
                            'END']);
const kDirectives = new Set(['MACRO', 'MEND', '.CODE']);

// The tag of the first field: what the line is.
function headTag(word) {
  const upper = word.toUpperCase();
  if (word.length > 1 && word.endsWith(':')) return 'labelName';
  if (kMnemonics.has(upper)) return 'keyword';
  if (kDirectives.has(upper)) return 'meta';
  return 'macroName';
}

function operandTag(word, state) {
  if (state.head === 'MACRO' || state.head === 'MEND') {
    return state.field === 1 ? 'macroName' : 'variableName.definition';
  }
  if (/^#\d+$/.test(word)) return 'atom';  // a positional reference to a parameter
  if (/^[+-]?\d+$/.test(word)) return 'number';
  return 'variableName';
}

export const sourceLanguage = StreamLanguage.define({
  name: 'macro_30',
  startState: () => ({field: 0, head: ''}),
  token(stream, state) {
    if (stream.sol()) {
      state.field = 0;
      state.head = '';
    }
    if (stream.eatSpace()) return null;
    if (stream.eat(',')) return 'punctuation';
    if (stream.peek() === ';') {
      stream.skipToEnd();
      return 'comment';
    }
    const word = stream.match(/^[^\s,;]+/)[0];
    let tag;
    if (state.field === 0) {
      tag = headTag(word);
      state.head = word.toUpperCase();
    } else {
      tag = operandTag(word, state);
    }
    state.field += 1;
    return tag;
  },
  languageData: {commentTokens: {line: ';'}},
});
