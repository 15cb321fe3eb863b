// The source's editor: CodeMirror with line numbers, the source's colouring,
// search (Ctrl+F), undo, the diagnostics marked in the text (each underlined,
// its message on hover) and the lines a pane asks to show highlighted. It
// knows nothing of the pass: the page hands it what to mark, in the editor's
// own positions.
'use strict';

import {defaultKeymap, history, historyKeymap, insertTab} from '@codemirror/commands';
import {syntaxHighlighting} from '@codemirror/language';
import {lintGutter, openLintPanel, setDiagnostics} from '@codemirror/lint';
import {highlightSelectionMatches, search, searchKeymap} from '@codemirror/search';
import {Compartment, EditorState, RangeSet, RangeSetBuilder, StateEffect, StateField} from '@codemirror/state';
import {
  Decoration, EditorView, GutterMarker, drawSelection, gutterLineClass, highlightActiveLine,
  highlightActiveLineGutter, highlightSpecialChars, keymap, lineNumbers,
} from '@codemirror/view';
import {classHighlighter} from '@lezer/highlight';

import {sourceLanguage} from './source_syntax.js';

// The lines highlighted for where a line came from: [{from, to, kind}],
// kind 'origin' (the source line itself) or 'body' (a macro body line it
// came through).
const setHighlight = StateEffect.define();
const highlightField = StateField.define({
  create: () => ({lines: Decoration.none, gutter: RangeSet.empty}),
  update(marks, tr) {
    for (const e of tr.effects) if (e.is(setHighlight)) return e.value;
    return tr.docChanged ? {lines: Decoration.none, gutter: RangeSet.empty} : marks;
  },
  provide: (field) => [
    EditorView.decorations.from(field, (marks) => marks.lines),
    gutterLineClass.from(field, (marks) => marks.gutter),
  ],
});

// A highlighted line is told by a mark beside its number too (page.css),
// not by its colour alone.
class CueMarker extends GutterMarker {
  constructor(kind) {
    super();
    this.elementClass = 'cm-cue-' + kind;
  }
}
const kCues = {origin: new CueMarker('origin'), body: new CueMarker('body'), chain: new CueMarker('chain')};

function highlightSet(doc, ranges) {
  const starts = [];
  for (const r of ranges) {
    const first = doc.lineAt(Math.min(r.from, doc.length)).number;
    const last = doc.lineAt(Math.min(Math.max(r.to, r.from), doc.length)).number;
    for (let n = first; n <= last; n++) starts.push([doc.line(n).from, r.kind]);
  }
  starts.sort((a, b) => a[0] - b[0]);
  const lines = new RangeSetBuilder();
  const gutter = new RangeSetBuilder();
  let last = -1;
  for (const [from, kind] of starts) {
    if (from === last) continue;
    lines.add(from, from, Decoration.line({class: 'cm-from-' + kind}));
    if (kCues[kind]) gutter.add(from, from, kCues[kind]);
    last = from;
  }
  return {lines: lines.finish(), gutter: gutter.finish()};
}

// hooks: {edited(whole): whole when the edit replaced all of the text (a
// paste over it all), moved(head), hovered(pos or null), keys: extra key
// bindings}
export function createEditor(parent, hooks) {
  const lineBreaks = new Compartment();

  function extensions(rawLineEnds) {
    return [
      lineNumbers(),
      highlightActiveLineGutter(),
      lintGutter(),
      highlightSpecialChars(),
      history(),
      drawSelection(),
      highlightActiveLine(),
      search({top: true}),
      highlightSelectionMatches(),
      sourceLanguage,
      syntaxHighlighting(classHighlighter),
      EditorState.tabSize.of(8),
      // A file whose carriage returns are not all parts of CRLF line ends
      // keeps them as characters, shown as marks: lines end at "\n" alone.
      lineBreaks.of(rawLineEnds ? EditorState.lineSeparator.of('\n') : []),
      highlightField,
      keymap.of([
        ...hooks.keys,
        // Tab types a tab (the separator of the source's fields); after Esc it
        // moves the focus on, as it would anywhere.
        {key: 'Tab', run: insertTab},
        {key: 'Mod-Shift-m', run: openLintPanel},
        ...defaultKeymap, ...historyKeymap, ...searchKeymap,
      ]),
      EditorView.contentAttributes.of({
        'aria-labelledby': 'source-title', 'aria-describedby': 'keys', 'id': 'editor',
        'autocapitalize': 'off', 'autocorrect': 'off', 'spellcheck': 'false',
      }),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) {
          const before = update.startState.doc.length;
          let whole = false;
          update.changes.iterChangedRanges((fromA, toA) => {
            if (fromA === 0 && toA === before && before > 0) whole = true;
          });
          hooks.edited(whole);
        }
        if (update.selectionSet || update.docChanged) hooks.moved(update.state.selection.main.head);
      }),
      EditorView.domEventHandlers({
        mousemove(event, view) {
          hooks.hovered(view.posAtCoords({x: event.clientX, y: event.clientY}, false));
        },
        mouseleave() {
          hooks.hovered(null);
        },
      }),
    ];
  }

  const view = new EditorView({parent, state: EditorState.create({extensions: extensions(false)})});
  let lastHighlight = null;  // the marks set last, and the text they were set on
  let lastHighlightDoc = null;

  return {
    view,
    // A new text, its undo history new too; rawLineEnds: see lineEndsOf.
    load(text, rawLineEnds) {
      view.setState(EditorState.create({doc: text, extensions: extensions(rawLineEnds)}));
    },
    // The text with its line breaks written as lineBreak.
    text: (lineBreak) => view.state.doc.sliceString(0, view.state.doc.length, lineBreak),
    length: () => view.state.doc.length,
    slice: (from, to) => view.state.doc.sliceString(from, to),
    lineAt: (pos) => view.state.doc.lineAt(Math.max(0, Math.min(pos, view.state.doc.length))),
    head: () => view.state.selection.main.head,
    selection: () => view.state.selection.main,
    // Selects [from, to), scrolls it into view and takes the focus.
    select(from, to) {
      const end = view.state.doc.length;
      view.dispatch({
        selection: {anchor: Math.min(from, end), head: Math.min(to, end)},
        effects: EditorView.scrollIntoView(Math.min(from, end), {y: 'center'}),
      });
      view.focus();
    },
    focus: () => view.focus(),
    // [{from, to, severity, message}], severity 'error', 'warning' or 'info'.
    setDiagnostics(list) {
      view.dispatch(setDiagnostics(view.state, list));
    },
    // The lines to highlight ([{from, to, kind}]); reveal: a place to bring
    // into view with them (optional). The editor scrolls, and so does any
    // box around it that can: the Step mode's layout leaves the page none
    // to scroll.
    highlight(ranges, reveal = -1) {
      // The same marks again (steps on one line of the file, a line cut
      // into thousands of pieces) cost nothing: the editor lays out a long
      // line anew for each change of its marks.
      const key = JSON.stringify([ranges, reveal]);
      if (key === lastHighlight && view.state.doc === lastHighlightDoc) return;
      lastHighlight = key;
      lastHighlightDoc = view.state.doc;
      const effects = [setHighlight.of(highlightSet(view.state.doc, ranges))];
      if (reveal >= 0) {
        effects.push(EditorView.scrollIntoView(Math.min(reveal, view.state.doc.length), {y: 'nearest'}));
      }
      view.dispatch({effects});
    },
  };
}
