// The playground page: the editor, the runs of the pass on its source (see
// runner.js and engine.js), and the panes that show what the pass gave.
// Nothing of the pass is done here: the page only shows what the module
// returns.
'use strict';

import {createEditor} from './editor.js';
import {originIndex} from './origins.js';
import {createRunner} from './runner.js';
import {fragmentOf, kLinkLimit, kSharedBytesLimit, sourceOfFragment} from './share.js';
import {attachSplitter} from './splitters.js';
import {bytesOfText, kCodePage, kUtf8, lineEndsOf, textOfBytes} from './source_text.js';
import {createStepper} from './stepper.js';

const $ = (id) => document.getElementById(id);
const nameInput = $('name');
const warningsBox = $('warnings');
const blanksBox = $('show-blanks');
const statusBox = $('status');
const messageList = $('diagnostics');
const exampleSelect = $('example');
const aaPane = $('aa-yy');
const runButton = $('run');

const query = new URLSearchParams(location.search);
// The test hook: ?test=1&name=NAME&warnings=0#BASE64 runs the bytes in the
// hash (base64) and leaves the stored state alone.
const testing = query.has('test');
// ?engine=page runs the pass in the page itself, as where no worker can be
// made (for the tests of that path).
const workerAllowed = query.get('engine') !== 'page';
const examples = JSON.parse($('examples').textContent);

const kDebounceMs = 300;
const kMarkedBytes = 512 * 1024;  // larger texts are shown without their tab marks
const kStoreKey = 'macro_30 playground';
const kHintKey = 'macro_30 playground: hint read';
const kLineHeight = 20;  // px, of the output panes' text (page.css: --code)
// The page's title after the source's name: the program and its version.
const kTitle = 'macro_30 ' + $('version').textContent.trim() + ' playground';

// ---- The source: the editor's text and how it stands for bytes

// encoding: kUtf8 or kCodePage; lineEnds: 'lf', 'crlf' or 'raw' (see
// source_text.js).
let source = {encoding: kUtf8, lineEnds: 'lf'};

const editor = createEditor($('editor-host'), {
  edited(whole) {
    // A text put over the whole of an example is no longer that example:
    // its messages do not take the example's name.
    if (whole && exampleSelect.value !== '' && nameInput.value === exampleSelect.value) {
      nameInput.value = 'playground.asm';
      exampleSelect.value = '';
      document.title = sourceName() + ' · ' + kTitle;
    }
    scheduleRun();
    forgetSharedLink();
  },
  moved: () => queueFrame(showCursor),
  hovered(pos) {
    hoveredPos = pos;
    queueFrame(showHoveredSource);
  },
  keys: [
    {key: 'Mod-Enter', run: () => (runNow(), true)},
  ],
});

// The source's bytes as the pass reads them and Save source writes them.
function sourceBytes() {
  const text = editor.text(source.lineEnds === 'crlf' ? '\r\n' : '\n');
  return bytesOfText(text, source.encoding);
}

// What a run is of: the same doc, name and choice give the same run.
function currentKey() {
  return {doc: editor.view.state.doc, name: sourceName(), warnings: warningsBox.checked,
          encoding: source.encoding, lineEnds: source.lineEnds};
}

function sameKey(a, b) {
  return a && b && a.doc === b.doc && a.name === b.name && a.warnings === b.warnings &&
         a.encoding === b.encoding && a.lineEnds === b.lineEnds;
}

function sourceName() {
  return nameInput.value.trim() || 'playground.asm';
}

// ---- Runs

let debounce = 0;
let lastResult = null;
let lastRequest = null;
let lastIndex = null;  // originIndex(lastResult)
let stopped = null;    // the key of a run that was stopped, not to be run again unasked
let runs = 0;
let explanations = [];  // what macro_30 --explain N prints, by N

const runner = createRunner(
    {module: $('m30-module').textContent, engine: $('m30-engine').textContent}, workerAllowed, {
      ready(texts) {
        explanations = texts;
        if (lastResult) showMessages(lastResult, lastRequest.name);
      },
      steps: showSteps,
      result: show,
      failed: showFailure,
      slow: setRunning,
    });

function scheduleRun() {
  clearTimeout(debounce);
  debounce = setTimeout(runNow, kDebounceMs);
}

function runNow() {
  clearTimeout(debounce);
  debounce = 0;
  const {bytes, lost} = sourceBytes();
  source.lost = lost;
  showSourceNote();
  stopped = null;
  runner.run({
    bytes, name: sourceName(), warnings: warningsBox.checked, encoding: source.encoding,
    crlfAsOne: source.lineEnds === 'crlf', key: currentKey(), steps: stepMode(),
  });
  saveState();
}

// Resolves once the source as it stands has been run and shown; a source
// whose run was stopped is not run again.
function whenCurrent() {
  const key = currentKey();
  if (sameKey(key, stopped)) return Promise.resolve();
  const latest = runner.pending() || lastRequest;
  if (debounce || !latest || !runner.holdsLast() || !sameKey(latest.key, key)) runNow();
  return runner.idle();
}

// A long run: the panes still hold the last source's output, marked as such,
// and Run becomes Stop (the same button, so that the focus stays on it).
function setRunning(on) {
  $('running').hidden = !on;
  const stoppable = on && runner.inWorker();
  runButton.textContent = stoppable ? 'Stop' : 'Run';
  runButton.classList.toggle('stop', stoppable);
  runButton.title = stoppable ? 'Stop this run' : 'Run the pass now (Ctrl+Enter)';
  if (on) {
    setStale(true);
    setStatus('running', 'Running…');
    statusBox.title = 'The pass is running on the source as it stands';
  }
}

function setStale(on) {
  for (const id of ['out-pane', 'diag-pane']) $(id).classList.toggle('stale', on);
  $('download').disabled = on || !lastResult || lastResult.status !== 0;
  $('copy').disabled = on || !lastResult || lastResult.status !== 0;
}

function stopRun() {
  const ended = runner.stop();
  if (!ended) return;
  stopped = ended.request.key;
  lastResult = null;
  lastRequest = null;
  lastIndex = null;
  setStale(false);
  setStatus('stopped', 'Stopped');
  statusBox.title = 'No aa.yy: the run was stopped';
  fillText(aaPane, '');
  $('origin').hidden = true;
  $('listing').textContent = '';
  $('listing-nav').hidden = true;
  $('listing-note').hidden = true;
  messageList.replaceChildren(noneItem('The run was stopped: nothing to show.'));
  $('diag-count').textContent = '';
  editor.setDiagnostics([]);
  showOrigin(null);
  setNote($('aa-note'), 'info', `The run was stopped after ${ended.seconds.toFixed(1)} s. Edit ` +
                                    'the source, or press Run, to run it again.');
}

runButton.addEventListener('click', () => {
  if (runButton.classList.contains('stop')) {
    stopRun();
  } else {
    runNow();
  }
});

// The bytes of aa.yy for the source as it stands, as macro_30 writes them
// (CRLF line ends); null when it writes no aa.yy.
async function aaYyParts() {
  await whenCurrent();
  if (!lastResult || lastResult.status !== 0 || !sameKey(lastRequest.key, currentKey())) return null;
  return runner.crlfParts();
}

// ---- Showing a result

function show(result, request) {
  lastResult = result;
  lastRequest = request;
  lastIndex = originIndex(result);
  runs += 1;
  setStale(false);
  showStatus(result);
  showAaYy(result);
  showMessages(result, request.name);
  showListing(result);
  markDiagnostics(result, request);
  selectedOutputs = null;
  showCursor();
  document.body.dataset.runs = String(runs);
}

function showFailure(request, why) {
  lastResult = null;
  lastIndex = null;
  setStale(false);
  setStatus('fatal', 'Engine failure');
  fillText(aaPane, '');
  $('origin').hidden = true;
  setNote($('aa-note'), 'fatal', 'The page could not finish this run (' + why + '). A source ' +
                                     'this large may need macro_30 itself.');
  $('download').disabled = true;
  if (request) document.body.dataset.runs = String(++runs);
}

function setStatus(kind, text) {
  statusBox.className = 'status ' + kind;
  statusBox.textContent = text;
}

function count(n) {
  return n.toLocaleString('en-US');
}

function plural(n, one, many) {
  return count(n) + ' ' + (n === 1 ? one : many);
}

// The messages kept, by kind; the errors are all those the pass raised,
// kept or not.
function countKinds(result) {
  const counts = {error: 0, warning: 0, note: 0, fatal: 0};
  for (const m of result.messages) counts[m.kind] += 1;
  counts.error = Math.max(counts.error, result.errors || 0);
  return counts;
}

function showStatus(result) {
  const counts = countKinds(result);
  if (result.status === 0) {
    setStatus('ok', `aa.yy: ${plural(result.textLines, 'line', 'lines')} · exit 0`);
  } else if (result.status === 1) {
    setStatus('diagnostics', `${plural(counts.error, 'diagnostic', 'diagnostics')} · exit 1`);
  } else {
    setStatus('fatal', 'Fatal stop · exit 2');
  }
  statusBox.title = result.status === 0 ? 'aa.yy is written' : 'No aa.yy is written';
}

// A note over a pane, with a button that leads to the line it names or
// does what action says ({label, run}).
function setNote(note, kind, text, line, action) {
  note.className = 'note ' + kind;
  note.textContent = text;
  const buttons = [];
  if (line) buttons.push({label: 'Go to line ' + line, run: () => goToLine(line)});
  if (action) buttons.push(action);
  for (const b of buttons) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = b.label;
    button.addEventListener('click', b.run);
    note.appendChild(button);
  }
  note.hidden = false;
}

function escapeHtml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// The text in the pane, its tabs and leading blank in spans that "Tabs and
// blanks" marks; the spans hold the characters themselves, so the pane's
// text is the text. It stands in blocks of kBlockLines lines that the
// browser lays out only when they come into view (each says how tall it
// is), so that a long text costs no more to show than the part in view. The
// bands that mark lines stay in front of the text.
const kBlockLines = 256;

function fillText(pre, text) {
  const marked = text.length <= kMarkedBytes;
  const blocks = [];
  for (let start = 0, line = 0; start < text.length; line += kBlockLines) {
    let end = start;
    for (let n = 0; n < kBlockLines && end !== -1 && end < text.length; n++) {
      end = text.indexOf('\n', end);
      if (end !== -1) end += 1;
    }
    if (end === -1) end = text.length;
    const part = text.slice(start, end);
    const lines = part.split('\n').length - (part.endsWith('\n') ? 1 : 0);
    let html = escapeHtml(part);
    if (marked) {
      html = html.replace(/\t/g, '<span class="tab">\t</span>');
      if (start === 0 && html.startsWith(' ')) html = '<span class="sp"> </span>' + html.slice(1);
    }
    blocks.push(`<span class="block" style="contain-intrinsic-size: auto ${lines * kLineHeight}px">` +
                `${html}</span>`);
    start = end;
  }
  pre.innerHTML = blocks.join('');
  if (pre === aaPane) pre.prepend(selectedBand, hoverBand);
}

function megabytes(bytes) {
  return (bytes / (1024 * 1024)).toFixed(1) + ' MB';
}

function showAaYy(result) {
  const note = $('aa-note');
  $('origin').hidden = result.status !== 0;
  if (result.status === 0) {
    fillText(aaPane, result.text);
    if (result.textCut) {
      // What the download saves: each line with CRLF.
      const saved = result.textSize + result.textLines;
      setNote(note, 'info', `Showing the first ${count(lastIndex.count)} of ` +
                                `${plural(result.textLines, 'line', 'lines')}; Download aa.yy ` +
                                `saves all of them (${megabytes(saved)}).`);
    } else {
      note.hidden = true;
    }
  } else if (result.status === 1) {
    fillText(aaPane, '');
    const n = countKinds(result).error;
    setNote(note, 'diagnostics',
            `No aa.yy: the source has ${plural(n, 'diagnostic', 'diagnostics')}, and macro_30 ` +
                'writes aa.yy only for a source without any. The listing shows what each ' +
                'line became all the same.',
            0, {label: 'Show the listing', run: () => selectTab(tabs[1], true)});
  } else {
    fillText(aaPane, '');
    // The stop's own line; notes may follow it.
    const stop = [...result.messages].reverse().find((m) => m.kind === 'fatal');
    setNote(note, 'fatal', 'The run stopped, and no aa.yy was written: ' + result.fatal,
            stop && stop.line, {label: 'Show the listing', run: () => selectTab(tabs[1], true)});
  }
}

// The tables at the end of the listing, each under a line of its own
// name, and the buttons that lead to them.
const kListingParts = [
  ['Macro name table', 'listing-mnt'],
  ['Definition table', 'listing-mdt'],
  ['Label table', 'listing-labels'],
];

function showListing(result) {
  const pre = $('listing');
  let html = escapeHtml(result.listing);
  const found = new Set();
  for (const [title, id] of kListingParts) {
    const heading = '\n\n' + title + '\n';
    const at = html.lastIndexOf(heading);
    if (at === -1) continue;
    found.add(id);
    html = html.slice(0, at) + `\n\n<span class="heading" id="${id}">${title}</span>\n` +
           html.slice(at + heading.length);
  }
  // The rows of diagnostics and warnings stand out.
  pre.innerHTML = html.replace(/^( *\*\*\* .*)$/gm, '<span class="said">$1</span>');
  for (const button of document.querySelectorAll('#listing-nav button[data-part]')) {
    button.hidden = button.dataset.part !== 'listing-top' && !found.has(button.dataset.part);
  }
  $('listing-nav').hidden = found.size === 0;
  const note = $('listing-note');
  if (result.listingCut) {
    setNote(note, 'info', 'The listing is long: the pane shows its start and its end.');
  } else {
    note.hidden = true;
  }
}

// A click on a row of the listing selects the source line it belongs to
// (a row of an expansion: the line of its call), as a click on a message
// does; a click that selects text is left alone.
$('listing').addEventListener('click', () => {
  const pre = $('listing');
  const selection = getSelection();
  if (!selection.isCollapsed || !pre.contains(selection.anchorNode)) return;
  const range = document.createRange();
  range.setStart(pre, 0);
  range.setEnd(selection.anchorNode, selection.anchorOffset);
  const text = pre.textContent;
  const tables = text.indexOf('\n\nMacro name table\n');
  let at = range.toString().length;
  if (tables !== -1 && at > tables) return;
  for (;;) {
    const start = text.lastIndexOf('\n', at - 1) + 1;
    const row = /^ *(\d+) /.exec(text.slice(start, start + 12));
    if (row) {
      goToLine(Number(row[1]));
      return;
    }
    if (start === 0) return;
    at = start - 1;
  }
});

for (const button of document.querySelectorAll('#listing-nav button[data-part]')) {
  button.addEventListener('click', () => {
    const pre = $('listing');
    const target = button.dataset.part === 'listing-top' ? null : $(button.dataset.part);
    pre.scrollTop = target ? target.offsetTop - 8 : 0;
    pre.focus({preventScroll: true});
  });
}

// Where the pass's line stands in the editor: [from, to), its line end left
// out; null when the run read no such line, or the text changed since.
function placeOfLine(line) {
  if (!lastIndex || !line || !sameKey(lastRequest.key, currentKey())) return null;
  return placeWith(lastResult.lineStarts, line);
}

// The same, by the line starts of a run (lineStarts).
function placeWith(starts, line) {
  if (!starts || !line || line < 1 || line >= starts.length) return null;
  const end = editor.length();
  const from = Math.min(starts[line - 1], end);
  // Without its line end: the editor's line break, or carriage returns that
  // stand in the text as characters. Only the line's last characters are
  // read: a line may be megabytes long, and thousands of messages name it.
  const doc = editor.view.state.doc;
  let to = Math.min(starts[line], end);
  while (to > from && /[\r\n]/.test(doc.sliceString(to - 1, to, '\n'))) to -= 1;
  return {from, to};
}

function noneItem(text) {
  const li = document.createElement('li');
  li.className = 'none';
  li.textContent = text;
  return li;
}

function showMessages(result, name) {
  messageList.replaceChildren();
  const counts = countKinds(result);
  const parts = [];
  if (counts.error) parts.push(plural(counts.error, 'error', 'errors'));
  if (counts.fatal) parts.push('a fatal stop');
  if (counts.warning) parts.push(plural(counts.warning, 'warning', 'warnings'));
  $('diag-count').textContent = parts.join(', ');

  if (result.messages.length === 0) {
    messageList.appendChild(noneItem('No diagnostics and no warnings.'));
    return;
  }
  result.messages.forEach((m, index) => {
    const li = document.createElement('li');
    li.className = m.kind;
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'goto';
    button.dataset.index = String(index);
    const text = document.createElement('span');
    text.className = 'msg';
    appendMessageText(text, m, name);
    button.appendChild(text);
    const place = placeOfLine(m.line);
    if (place) {
      const editorLine = editor.lineAt(place.from).number;
      if (editorLine !== m.line) {
        const where = document.createElement('span');
        where.className = 'muted';
        where.textContent = `  (editor line ${editorLine})`;
        button.appendChild(where);
      }
      button.title = 'Go to line ' + m.line;
    } else {
      button.title = 'This message names no line';
    }
    button.addEventListener('click', () => goToMessage(index));
    li.appendChild(button);
    if (m.number && explanations[m.number]) appendExplanation(li, m.number);
    messageList.appendChild(li);
  });
  if (result.messagesLeftOut) {
    messageList.appendChild(noneItem(
        `… and ${count(result.messagesLeftOut)} more; the page shows the first ` +
        `${count(result.messages.length - (counts.fatal ? 1 : 0))}.`));
  }
}

// A button that shows, under the message, what macro_30 --explain N
// says of its diagnostic: the cause, an example and the fix.
function appendExplanation(li, number) {
  const toggle = document.createElement('button');
  toggle.type = 'button';
  toggle.className = 'explain';
  toggle.textContent = 'Explain';
  toggle.title = `What diagnostic ${number} means and how to fix it (macro_30 --explain ${number})`;
  toggle.setAttribute('aria-expanded', 'false');
  const text = document.createElement('pre');
  text.className = 'explanation';
  text.textContent = explanations[number];
  text.hidden = true;
  toggle.addEventListener('click', () => {
    text.hidden = !text.hidden;
    toggle.setAttribute('aria-expanded', String(!text.hidden));
    toggle.textContent = text.hidden ? 'Explain' : 'Hide';
  });
  li.append(toggle, text);
}

// The length of the message's location ("NAME:LINE:COLUMN:"), or 0.
function locationLength(m, name) {
  if (!m.text.startsWith(name + ':')) return 0;
  return name.length + 1 + (m.line ? String(m.line).length + 1 : 0) +
         (m.column ? String(m.column).length + 1 : 0);
}

// The message's line, its location and kind set apart for the eye.
function appendMessageText(span, m, name) {
  let at = locationLength(m, name);
  const text = m.text;
  if (at) {
    const loc = document.createElement('span');
    loc.className = 'loc';
    loc.textContent = text.slice(0, at);
    span.appendChild(loc);
  }
  const kind = /^( ?)(error|warning|note):/.exec(text.slice(at));
  if (kind) {
    span.appendChild(document.createTextNode(kind[1]));
    const word = document.createElement('span');
    word.className = 'kind';
    word.textContent = kind[2] + ':';
    span.appendChild(word);
    at += kind[0].length;
  }
  span.appendChild(document.createTextNode(text.slice(at)));
}

// The first token of the line at place (the pass's separators are tabs,
// blanks and commas), or null.
// A message's mark is looked for in this much of its line at most: a line
// may be megabytes long, and thousands of messages name it.
const kMarkScan = 4096;

function firstTokenAt(place) {
  const line = editor.view.state.doc.sliceString(place.from, Math.min(place.to, place.from + kMarkScan));
  const token = /^[\t ,]*([^\t ,]+)/.exec(line);
  if (!token) return null;
  const from = place.from + token[0].length - token[1].length;
  return {from, to: from + token[1].length};
}

// Each message that names a line, marked in the editor's text. An error is
// marked at the token its diagnostic was raised at, as the pass tells
// (result.places), when it names that line; one raised in an expansion
// names the body line being replayed, marked at its first token, and its
// notes the calls on the way, each marked at the macro's name it quotes. A
// message without that, at the first name it quotes where the line holds
// it, else at the line's text.
function markDiagnostics(result, request) {
  if (!sameKey(request.key, currentKey())) return;
  const severity = {error: 'error', fatal: 'error', warning: 'warning', note: 'info'};
  const doc = editor.view.state.doc;
  const places = result.places;
  const marks = [];
  let errors = 0;      // the errors met so far: places are in their order
  for (const m of result.messages) {
    const at = m.kind === 'error' ? errors++ : -1;
    const place = placeOfLine(m.line);
    if (!place) continue;
    let mark = null;
    if (at >= 0 && at < places.lines.length && places.bodyLines[at] === m.line) {
      mark = firstTokenAt(place);
    } else if (at >= 0 && at < places.lines.length && places.lines[at] === m.line) {
      if (places.to[at] > places.from[at]) {
        mark = {from: Math.min(place.from + places.from[at], place.to),
                to: Math.min(place.from + places.to[at], place.to)};
      }
    }
    if (!mark) {
      const line = doc.sliceString(place.from, Math.min(place.to, place.from + kMarkScan));
      mark = {from: place.from + (line.length - line.trimStart().length),
              to: place.from + line.trimEnd().length};
      const quoted = /'([^']+)'/.exec(m.text.slice(locationLength(m, request.name)));
      if (quoted) {
        const found = line.toLowerCase().indexOf(quoted[1].toLowerCase());
        if (found !== -1) mark = {from: place.from + found, to: place.from + found + quoted[1].length};
      }
    }
    if (mark.to <= mark.from) mark.to = Math.min(mark.from + 1, doc.length);
    marks.push({...mark, severity: severity[m.kind],
                message: m.text.slice(locationLength(m, request.name)).trim()});
  }
  editor.setDiagnostics(marks);
}

// ---- Where a line came from: a line of aa.yy and its source line

const selectedBand = document.createElement('div');
selectedBand.className = 'band selected';
selectedBand.hidden = true;
const hoverBand = document.createElement('div');
hoverBand.className = 'band hover';
hoverBand.hidden = true;
aaPane.prepend(selectedBand, hoverBand);

let selectedOutputs = null;  // [first, last]: the lines of aa.yy the cursor's line gave
let hoveredOutput = -1;      // the line of aa.yy under the pointer
let hoveredPos = null;       // the editor's position under the pointer
let frameQueued = new Set();

// Runs each function once at the next frame, however often it was asked.
function queueFrame(f) {
  if (frameQueued.size === 0) {
    requestAnimationFrame(() => {
      const all = [...frameQueued];
      frameQueued = new Set();
      for (const g of all) g();
    });
  }
  frameQueued.add(f);
}

function placeBand(band, range) {
  band.hidden = range === null;
  if (range === null) return;
  const top = parseFloat(getComputedStyle(aaPane).paddingTop) || 0;
  band.style.top = top + range[0] * kLineHeight + 'px';
  band.style.height = (range[1] - range[0] + 1) * kLineHeight + 'px';
  band.style.width = aaPane.scrollWidth + 'px';
}

// The line of aa.yy (from 0) at the pointer, or -1.
function outputLineAt(event) {
  const rect = aaPane.getBoundingClientRect();
  const top = parseFloat(getComputedStyle(aaPane).paddingTop) || 0;
  const k = Math.floor((event.clientY - rect.top - top + aaPane.scrollTop) / kLineHeight);
  return lastIndex && lastResult.status === 0 && k >= 0 && k < lastIndex.count ? k : -1;
}

// The source lines (the pass's) of the editor's line that holds pos: [first, last].
function passLinesAt(pos) {
  if (!lastIndex || !sameKey(lastRequest.key, currentKey())) return null;
  const line = editor.lineAt(pos);
  return [lastIndex.passLineAt(line.from), lastIndex.passLineAt(line.to)];
}

function lineWord(n) {
  return 'source line ' + n;
}

// The origin line under the output: where aa.yy's line k came from, or what
// the source lines gave.
function showOrigin(text) {
  $('origin').textContent = text || 'Point at a line to see where it came from.';
}

function describeOutput(k) {
  const line = lastIndex.sourceLine(k);
  const place = placeOfLine(line);
  let text = `aa.yy line ${count(k + 1)} comes from ${lineWord(line)}`;
  if (place) {
    const editorLine = editor.lineAt(place.from).number;
    if (editorLine !== line) text += ` (editor line ${editorLine})`;
  }
  for (const step of lastIndex.chain(k)) {
    text += `, through line ${step.bodyLine} of ${step.macro}'s body (${lineWord(step.line)})`;
  }
  return text + '.';
}

function describeSource(lines, outputs) {
  const which = lines[0] === lines[1] ? lineWord(lines[0]) : `source lines ${lines[0]}–${lines[1]}`;
  if (!outputs) return `${which[0].toUpperCase() + which.slice(1)} gave no line of aa.yy.`;
  const [a, b] = outputs;
  const gave = a === b ? `line ${count(a + 1)}` : `lines ${count(a + 1)}–${count(b + 1)}`;
  return `${which[0].toUpperCase() + which.slice(1)} gave aa.yy ${gave}.`;
}

// Where the panes stand one above the other (page.css), and a line the
// editor brings into view would move the page away from aa.yy.
const stacked = matchMedia('(max-width: 900px)');

// The source line, and the body lines of its chain, highlighted in the
// editor, the source line brought into its view.
function highlightSourceOf(k) {
  const ranges = [];
  const place = placeOfLine(lastIndex.sourceLine(k));
  if (place) ranges.push({...place, kind: 'origin'});
  for (const step of lastIndex.chain(k)) {
    const body = placeOfLine(step.line);
    if (body) ranges.push({...body, kind: 'body'});
  }
  editor.highlight(ranges, place && !stacked.matches ? place.from : -1);
}

// The keys of aa.yy: ↑ ↓ (and Page Up, Page Down, Home, End) move a line
// marked as the pointer marks one, and Enter selects its source line.
let keyedOutput = -1;
aaPane.addEventListener('keydown', (event) => {
  if (event.ctrlKey || event.metaKey || event.altKey || !lastIndex || lastResult.status !== 0) return;
  const page = Math.max(1, Math.floor(aaPane.clientHeight / kLineHeight) - 1);
  const moves = {ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page};
  const last = lastIndex.count - 1;
  let k;
  if (event.key in moves) {
    k = keyedOutput < 0 ? 0 : keyedOutput + moves[event.key];
  } else if (event.key === 'Home' || event.key === 'End') {
    k = event.key === 'Home' ? 0 : last;
  } else if (event.key === 'Enter' && keyedOutput >= 0) {
    event.preventDefault();
    goToLine(lastIndex.sourceLine(keyedOutput));
    return;
  } else {
    return;
  }
  event.preventDefault();
  keyedOutput = Math.max(0, Math.min(last, k));
  placeBand(hoverBand, [keyedOutput, keyedOutput]);
  scrollOutputIntoView([keyedOutput, keyedOutput]);
  highlightSourceOf(keyedOutput);
  showOrigin(describeOutput(keyedOutput));
});
aaPane.addEventListener('blur', () => {
  keyedOutput = -1;
});

aaPane.addEventListener('mousemove', (event) => {
  const k = outputLineAt(event);
  if (k === hoveredOutput) return;
  hoveredOutput = k;
  placeBand(hoverBand, k < 0 ? null : [k, k]);
  if (k < 0) {
    editor.highlight([]);
    showCursor();
    return;
  }
  highlightSourceOf(k);
  showOrigin(describeOutput(k));
});
aaPane.addEventListener('mouseleave', () => {
  hoveredOutput = -1;
  placeBand(hoverBand, null);
  editor.highlight([]);
  showCursor();
});
// A click on a line of aa.yy selects its source line (which then marks the
// lines that line gave); a click that selects text is left alone. A tap on a
// touch screen only marks it: taking the focus would bring up the keyboard
// and move the page away.
const touch = matchMedia('(pointer: coarse)');
aaPane.addEventListener('click', (event) => {
  if (!getSelection().isCollapsed) return;
  const k = outputLineAt(event);
  if (k < 0) return;
  if (!touch.matches) goToLine(lastIndex.sourceLine(k));
  placeBand(hoverBand, [k, k]);
  highlightSourceOf(k);
  showOrigin(describeOutput(k));
});

// The lines of aa.yy that the cursor's line gave, marked and brought into view.
function showCursor() {
  const head = editor.head();
  const line = editor.lineAt(head);
  $('cursor').textContent = `Ln ${line.number}, Col ${head - line.from + 1}`;
  const lines = passLinesAt(head);
  if (!lines || lastResult.status !== 0) {
    placeBand(selectedBand, null);
    selectedOutputs = null;
    if (hoveredOutput < 0) showOrigin(null);
    return;
  }
  const outputs = lastIndex.outputsOf(lines[0], lines[1]);
  const same = outputs && selectedOutputs && outputs[0] === selectedOutputs[0] &&
               outputs[1] === selectedOutputs[1];
  selectedOutputs = outputs;
  placeBand(selectedBand, outputs);
  if (hoveredOutput < 0) showOrigin(describeSource(lines, outputs));
  if (outputs && !same) scrollOutputIntoView(outputs);
}

function scrollOutputIntoView([a, b]) {
  const padding = parseFloat(getComputedStyle(aaPane).paddingTop) || 0;
  const top = padding + a * kLineHeight;
  const bottom = padding + (b + 1) * kLineHeight;
  const view = aaPane.clientHeight - 2 * kLineHeight;
  if (top < aaPane.scrollTop || bottom > aaPane.scrollTop + view) {
    aaPane.scrollTop = Math.max(0, top - Math.max(0, (view - (bottom - top)) / 3));
  }
}

// Pointing at a source line marks the lines of aa.yy it gave.
function showHoveredSource() {
  if (hoveredPos === null) {
    placeBand(hoverBand, hoveredOutput < 0 ? null : [hoveredOutput, hoveredOutput]);
    return;
  }
  const lines = passLinesAt(hoveredPos);
  if (!lines || lastResult.status !== 0) return;
  placeBand(hoverBand, lastIndex.outputsOf(lines[0], lines[1]));
}

// ---- The editor: going to a line, the messages in turn

function goToLine(line) {
  const place = placeOfLine(line);
  if (place) editor.select(place.from, place.to);
}

let currentMessage = -1;
function goToMessage(index) {
  if (!lastResult) return;
  const m = lastResult.messages[index];
  if (!m) return;
  currentMessage = index;
  for (const button of messageList.querySelectorAll('button.goto')) {
    button.setAttribute('aria-current', button.dataset.index === String(index) ? 'true' : 'false');
  }
  goToLine(m.line);
}

// F8 and Shift+F8: the next or previous message that names a line.
function stepMessage(step) {
  if (!lastResult) return;
  const all = lastResult.messages;
  for (let k = 1; k <= all.length; k++) {
    const index = (currentMessage + step * k + all.length * (k + 1)) % all.length;
    if (all[index].line && all[index].kind !== 'note') {
      goToMessage(index);
      const button = messageList.querySelector(`button.goto[data-index="${index}"]`);
      if (button) button.scrollIntoView({block: 'nearest'});
      return;
    }
  }
}

// ---- Sources: the examples, files, shared links, the stored one

let pristine = null;  // the text as loaded, to ask before it is replaced once edited

// text: the editor's text (its line ends as lineEnds says); how: {encoding,
// lineEnds}, by default UTF-8 and the line ends the text has.
function loadSource(text, name, example, how = {}) {
  source = {encoding: how.encoding || kUtf8, lineEnds: how.lineEnds || lineEndsOf(text), lost: 0};
  editor.load(text, source.lineEnds === 'raw');
  nameInput.value = name;
  pristine = editor.text('\n');
  exampleSelect.value = examples.some((e) => e.name === example) ? example : '';
  currentMessage = -1;
  document.title = name + ' · ' + kTitle;
  showSourceNote();
  runNow();
}

function loadBytes(bytes, name) {
  const read = textOfBytes(bytes);
  loadSource(read.text, name, '', read);
}

function edited() {
  return pristine !== null && editor.text('\n') !== pristine && editor.text('\n').trim() !== '';
}

// What the editor shows of the source's bytes, said where it is not plain
// UTF-8 with one kind of line end.
function showSourceNote() {
  const ends = {lf: 'LF', crlf: 'CRLF', raw: 'mixed line ends'}[source.lineEnds];
  $('encoding').textContent = `${source.encoding === kUtf8 ? 'UTF-8' : 'Windows-1252'} · ${ends}`;
  const note = $('source-note');
  const said = [];
  if (source.encoding !== kUtf8) {
    said.push('This source is not UTF-8: the editor shows each byte as its Windows-1252 ' +
              'character, and the pass, Save source and Share take the bytes themselves.');
    if (source.lost) {
      said.push(`${plural(source.lost, 'character', 'characters')} typed here ` +
                `${source.lost === 1 ? 'has' : 'have'} no Windows-1252 byte and ` +
                `${source.lost === 1 ? 'goes' : 'go'} out as '?'.`);
    }
  }
  if (source.lineEnds === 'raw') {
    said.push('Its carriage returns are not all parts of CRLF line ends: each one stays in ' +
              'the text, shown as a red mark (the pass drops them).');
  }
  if (said.length === 0) {
    note.hidden = true;
    return;
  }
  setNote(note, 'info', said.join(' '), 0, source.encoding === kUtf8 ? null : {
    label: 'Convert to UTF-8',
    run: () => {
      source.encoding = kUtf8;
      source.lost = 0;
      showSourceNote();
      runNow();
    },
  });
}

for (const example of examples) {
  const option = document.createElement('option');
  option.value = example.name;
  option.textContent = example.about ? `${example.name}: ${example.about}` : example.name;
  exampleSelect.appendChild(option);
}
exampleSelect.addEventListener('change', () => {
  const example = examples.find((e) => e.name === exampleSelect.value);
  if (!example) return;
  if (edited() && !confirm('Replace the source in the editor with ' + example.name + '?')) {
    exampleSelect.value = '';
    return;
  }
  forgetSharedLink();
  loadSource(example.text, example.name, example.name);
  editor.focus();
});

// A file keeps its bytes: the pass reads them, Save source writes them back.
function openFile(file) {
  file.arrayBuffer().then((buffer) => {
    forgetSharedLink();
    loadBytes(new Uint8Array(buffer), file.name);
  });
}
$('open').addEventListener('click', () => $('open-file').click());
$('open-file').addEventListener('change', (e) => {
  const file = e.target.files[0];
  if (file && (!edited() || confirm('Replace the source in the editor with ' + file.name + '?'))) {
    openFile(file);
  }
  e.target.value = '';
});
$('editor-host').addEventListener('dragover', (e) => e.preventDefault());
$('editor-host').addEventListener('drop', (e) => {
  const file = e.dataTransfer && e.dataTransfer.files[0];
  if (file) {
    e.preventDefault();
    e.stopPropagation();
    openFile(file);
  }
}, true);

function saveBlob(parts, name) {
  const url = URL.createObjectURL(new Blob(parts, {type: 'application/octet-stream'}));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 30000);
}

async function downloadAaYy() {
  const parts = await aaYyParts();
  if (parts) {
    saveBlob(parts, 'aa.yy');
  } else if (sameKey(stopped, currentKey())) {
    tell('No aa.yy: the run of this source was stopped. Press Run to run it again.');
  }
}

function saveSource() {
  saveBlob([sourceBytes().bytes], sourceName());
  pristine = editor.text('\n');
}

$('download').addEventListener('click', downloadAaYy);
$('save-source').addEventListener('click', saveSource);
nameInput.addEventListener('input', () => {
  document.title = sourceName() + ' · ' + kTitle;
  scheduleRun();
});
warningsBox.addEventListener('change', runNow);
blanksBox.addEventListener('change', () => {
  for (const id of ['aa-yy', 'listing']) $(id).classList.toggle('blanks', blanksBox.checked);
  saveState();
});

// ---- A word to the user that goes away by itself

let tellTimer = 0;
function tell(text, keepMs = 6000) {
  const note = $('share-note');
  note.replaceChildren(text);
  note.hidden = false;
  clearTimeout(tellTimer);
  tellTimer = setTimeout(() => {
    note.hidden = true;
  }, keepMs);
  return note;
}

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch (e) {
    return false;
  }
}

// ---- Share: the source in the link

let sharedLink = false;  // the page's URL holds the source as it stands

async function share() {
  // The page itself, without the query of the visit that made the link; in
  // the Step mode, at the step shown.
  const link = location.href.replace(/[?#].*$/, '') +
               await fragmentOf({bytes: sourceBytes().bytes, name: sourceName(),
                                 warnings: warningsBox.checked,
                                 step: stepMode() ? stepper.current() : -1});
  window.m30Playground.lastLink = null;
  if (link.length > kLinkLimit) {
    const note = tell(`This source is too large for a link (${count(link.length)} characters; ` +
                      `links past ${count(kLinkLimit)} are cut by browsers and the places ` +
                      'they are pasted): share the file instead. ', 20000);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Save source';
    button.addEventListener('click', saveSource);
    note.appendChild(button);
    return;
  }
  if (!testing) history.replaceState(null, '', link);
  sharedLink = true;
  window.m30Playground.lastLink = link;
  // A page opened from disk has a link that names a file of this computer:
  // it opens only where that file is.
  const where = location.protocol === 'file:' ?
      ' The link carries the source, but it points at this page\'s file on this computer: it ' +
          'opens only where the page is at the same place, so send the page with it.' :
      ' Nothing is uploaded; the source is in the link itself.';
  const what = stepMode() ? `this source at step ${count(stepper.current() + 1)}` : 'this source';
  if (await copyText(link)) {
    tell(`Link copied (${count(link.length)} characters): whoever opens it gets ${what}.` + where,
         location.protocol === 'file:' ? 15000 : 6000);
  } else {
    const note = tell('Copy this link: ', 20000);
    const field = document.createElement('input');
    field.value = link;
    field.readOnly = true;
    field.setAttribute('aria-label', 'The link to this source');
    note.appendChild(field);
    field.focus();
    field.select();
  }
}
$('share').addEventListener('click', share);

// Once the source is edited, the link in the address bar no longer holds it:
// a reload then brings back the stored source, not the shared one.
function forgetSharedLink() {
  if (!sharedLink) return;
  sharedLink = false;
  if (!testing) history.replaceState(null, '', location.href.replace(/#.*$/, ''));
}

// ---- Copy

$('copy').addEventListener('click', async () => {
  if (!lastResult || lastResult.status !== 0) return;
  const shown = lastIndex.count;
  if (await copyText(lastResult.text)) {
    tell(lastResult.textCut ?
             `Copied the ${count(shown)} lines shown; Download aa.yy saves all ` +
                 `${count(lastResult.textLines)}.` :
             `Copied aa.yy: ${plural(lastResult.textLines, 'line', 'lines')}.`);
  } else {
    getSelection().selectAllChildren(aaPane);
    aaPane.focus();
    tell('Press Ctrl+C to copy the text selected.');
  }
});

// ---- The output tabs

const tabs = [$('tab-aa'), $('tab-listing'), $('tab-step')];
function selectTab(tab, focus) {
  for (const t of tabs) {
    const selected = t === tab;
    t.setAttribute('aria-selected', String(selected));
    t.tabIndex = selected ? 0 : -1;
    $(t.getAttribute('aria-controls')).hidden = !selected;
  }
  // The marks and the copy are those of aa.yy; the listing has no tabs.
  $('show-blanks-label').hidden = tab !== tabs[0];
  $('copy').hidden = tab !== tabs[0];
  $('step-mode').setAttribute('aria-pressed', String(tab === tabs[2]));
  // The Step mode's own layout (page.css) moves the editor without a scroll:
  // it measures again what of it is in view.
  if (document.body.classList.contains('stepping') !== (tab === tabs[2])) {
    document.body.classList.toggle('stepping', tab === tabs[2]);
    editor.view.requestMeasure();
  }
  if (tab === tabs[2]) {
    enterStepMode();
  } else {
    stepper.pause();
    editor.highlight([]);
  }
  if (focus) tab.focus();
}
for (const tab of tabs) {
  tab.addEventListener('click', () => selectTab(tab, false));
  tab.addEventListener('keydown', (e) => {
    const at = tabs.indexOf(tab);
    if (e.key === 'ArrowRight' || e.key === 'ArrowLeft') {
      e.preventDefault();
      selectTab(tabs[(at + (e.key === 'ArrowRight' ? 1 : tabs.length - 1)) % tabs.length], true);
    } else if (e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      selectTab(tabs[e.key === 'Home' ? 0 : tabs.length - 1], true);
    }
  });
}

// ---- Resizable panes

const panes = $('panes');
const left = panes.querySelector('.left');
let sizes = {};  // {columns, rows}: px, as the splitters left them
const columns = attachSplitter($('split-columns'), panes, '--left-width', {
  axis: 'x',
  grows: 1,
  measure: () => left.getBoundingClientRect().width,
  limits: () => [240, panes.clientWidth - 280],
  more: 'ArrowRight',
  less: 'ArrowLeft',
}, (px) => {
  sizes.columns = px;
  saveState();
});
const rows = attachSplitter($('split-rows'), left, '--diag-height', {
  axis: 'y',
  grows: -1,
  measure: () => $('diag-pane').getBoundingClientRect().height,
  limits: () => [64, left.clientHeight - 160],
  more: 'ArrowUp',
  less: 'ArrowDown',
}, (px) => {
  sizes.rows = px;
  saveState();
});

// ---- The Step mode: the pass one step at a time

const stepper = createStepper($, {
  place: (line) => (stepsKey && sameKey(stepsKey, currentKey()) ? placeWith(stepStarts, line) : null),
  highlight: (ranges, pos) => editor.highlight(ranges, pos),
  text: ({from, to}) => editor.slice(from, Math.min(to, from + 200)).replace(/\r?\n$/, ''),
  // The pass's line that holds the editor's cursor, or 0.
  cursorLine: () => {
    if (!stepsKey || !sameKey(stepsKey, currentKey()) || !stepStarts) return 0;
    const pos = editor.lineAt(editor.head()).from;
    let lo = 1;
    let hi = stepStarts.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (stepStarts[mid - 1] <= pos) lo = mid; else hi = mid - 1;
    }
    return lo;
  },
});
let stepsKey = null;     // what the steps shown are of
let pendingStep = null;  // the step a link asked for, until the steps come
let stepStarts = null;   // and the line starts of that source
let stepLoads = 0;

function stepMode() {
  return tabs[2].getAttribute('aria-selected') === 'true';
}

// The steps of the source as it stands are asked for with its run.
function enterStepMode() {
  if (!stepsKey || !sameKey(stepsKey, currentKey())) {
    runNow();
  } else {
    stepper.refresh();
  }
}

let lastStepsMs = null;
let lastStepsHeap = null;
function showSteps(record, request) {
  lastStepsMs = record.ms;
  lastStepsHeap = record.heapBytes;
  stepsKey = request.key;
  stepStarts = record.lineStarts;
  stepper.load(record);
  if (pendingStep !== null) {
    stepper.show(pendingStep);
    pendingStep = null;
  }
  document.body.dataset.steps = String(++stepLoads);
}

// Pressed again, it goes back to aa.yy.
$('step-mode').addEventListener('click', () => {
  if (stepMode()) {
    selectTab(tabs[0], false);
    return;
  }
  selectTab(tabs[2], false);
  $('step-next').focus({preventScroll: true});
});

// ---- Keys for the whole page

document.addEventListener('keydown', (e) => {
  if (e.defaultPrevented) return;
  const ctrl = e.ctrlKey || e.metaKey;
  if (ctrl && e.key === 'Enter') {
    e.preventDefault();
    runNow();
  } else if (e.key === 'F8') {
    e.preventDefault();
    stepMessage(e.shiftKey ? -1 : 1);
  } else if (e.key === 'F10' && !ctrl && !e.altKey) {
    // A step forward or back, from anywhere; the first press opens the Step mode.
    e.preventDefault();
    if (!stepMode()) {
      selectTab(tabs[2], false);
    } else {
      stepper.step(e.shiftKey ? -1 : 1);
    }
  } else if (ctrl && !e.altKey && (e.key === 's' || e.key === 'S')) {
    e.preventDefault();
    if (e.shiftKey) {
      downloadAaYy();
    } else {
      saveSource();
    }
  }
});

// ---- The stored state: the source and the choices, kept across visits

// The source is kept once: the text as loaded goes with it only when the
// two differ and it is small (else the page asks before the source is
// replaced, as for an edited one). It is written a moment after the last
// change, and only when something changed: a source of megabytes costs a
// write of that size.
const kPristineKept = 1 << 20;
const kSaveDelayMs = 1000;
let saveTimer = 0;
let savedKey = null;

function saveState() {
  if (testing) return;
  clearTimeout(saveTimer);
  saveTimer = setTimeout(writeState, kSaveDelayMs);
}

function writeState() {
  saveTimer = 0;
  const text = editor.text('\n');
  const unedited = pristine === text;
  const choices = {
    encoding: source.encoding, lineEnds: source.lineEnds, name: nameInput.value,
    example: exampleSelect.value, warnings: warningsBox.checked, blanks: blanksBox.checked, sizes,
    unedited, pristine: !unedited && pristine !== null && pristine.length <= kPristineKept ? pristine : null,
  };
  const key = {doc: editor.view.state.doc, choices: JSON.stringify(choices)};
  if (savedKey && savedKey.doc === key.doc && savedKey.choices === key.choices) return;
  try {
    localStorage.setItem(kStoreKey, JSON.stringify({source: text, ...choices}));
    savedKey = key;
  } catch (e) {
    // no storage (a private window), or a source too large for it: nothing is kept
  }
}
// A page closed within the moment still keeps its last change.
addEventListener('pagehide', () => {
  if (saveTimer) {
    clearTimeout(saveTimer);
    writeState();
  }
});

function storedState() {
  try {
    return JSON.parse(localStorage.getItem(kStoreKey) || 'null');
  } catch (e) {
    return null;
  }
}

function decodeBase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

// ---- A way in: the manual, and a word for the first visit

function setUpManualLink() {
  const html = JSON.parse($('manual-page').textContent);
  const link = $('manual');
  link.href = URL.createObjectURL(new Blob([html], {type: 'text/html'}));
}

function showHint() {
  let read = false;
  try {
    read = localStorage.getItem(kHintKey) === '1';
  } catch (e) {
    // no storage: the hint shows each time
  }
  $('hint').hidden = read || (testing && query.get('hint') !== '1');
  $('hint-close').addEventListener('click', () => {
    $('hint').hidden = true;
    try {
      if (!testing) localStorage.setItem(kHintKey, '1');
    } catch (e) {
      // nothing is kept
    }
    editor.focus();
  });
}

// ---- Start

window.m30Playground = {
  // The bytes the download saves, for the tests: a Uint8Array or null.
  aaYyBytes: async () => {
    const parts = await aaYyParts();
    return parts && new Uint8Array(await new Blob(parts).arrayBuffer());
  },
  // The source's bytes as the pass reads them and Save source writes them.
  sourceBytes: () => sourceBytes().bytes,
  // The editor's text, its line breaks as "\n", and the selected part of it.
  text: () => editor.text('\n'),
  selected: () => {
    const s = editor.selection();
    return editor.view.state.doc.sliceString(s.from, s.to, '\n');
  },
  select: (from, to) => editor.select(from, to),
  runs: () => runs,
  // A run is in progress or waiting.
  busy: () => runner.pending() !== null,
  // Where the pass runs: 'worker', or 'page' where no worker could be made.
  engine: () => (runner.inWorker() ? 'worker' : 'page'),
  // The last run's time in the engine, in ms.
  lastMs: () => (lastResult ? lastResult.ms : null),
  whenCurrent,
  lastLink: null,
  // The step shown (from 0), and a step to show.
  step: () => stepper.current(),
  stepCount: () => stepper.count(),
  // The output and the tables at the step shown: their rows as drawn, and
  // the rows the step added.
  stepLists: () => stepper.lists(),
  // The last recording's time in the engine, in ms, and the engine's memory
  // after it, in bytes.
  lastStepsMs: () => lastStepsMs,
  lastStepsHeap: () => lastStepsHeap,
  showStep: (k) => stepper.show(k),
};

async function start() {
  setUpManualLink();
  showHint();
  if (testing) {
    warningsBox.checked = query.get('warnings') !== '0';
    loadBytes(decodeBase64(decodeURIComponent(location.hash.slice(1))),
              query.get('name') || 'test.asm');
    return;
  }
  const shared = await sourceOfFragment(location.hash);
  const stored = storedState();
  if (stored) {
    blanksBox.checked = stored.blanks !== false;
    sizes = stored.sizes || {};
    columns.restore(sizes.columns);
    rows.restore(sizes.rows);
  }
  const wanted = examples.find((e) => e.name === query.get('example'));
  if (shared && shared.tooLarge) {
    tell('The link holds a source larger than the page opens from a link ' +
         `(${megabytes(kSharedBytesLimit)}): it is not opened.`, 20000);
  }
  if (shared && !shared.tooLarge) {
    warningsBox.checked = shared.warnings;
    sharedLink = true;
    loadBytes(shared.bytes, shared.name);
    // A link to a step opens the Step mode at it.
    if (shared.step >= 0) {
      pendingStep = shared.step;
      selectTab(tabs[2], false);
    }
  } else if (stored && typeof stored.source === 'string' && !wanted) {
    warningsBox.checked = stored.warnings !== false;
    loadSource(stored.source, stored.name || 'playground.asm', stored.example,
               {encoding: stored.encoding === kCodePage ? kCodePage : kUtf8,
                lineEnds: ['lf', 'crlf', 'raw'].includes(stored.lineEnds) ? stored.lineEnds :
                                                                            undefined});
    if (stored.unedited === true) {
      pristine = editor.text('\n');
    } else if (typeof stored.pristine === 'string') {
      pristine = stored.pristine;
    } else if (stored.unedited === false) {
      // Edited, the text as loaded too large to keep: replacing it asks.
      pristine = '';
    }
  } else {
    const first = wanted || examples.find((e) => e.name === 'library.asm') || examples[0];
    if (first) {
      loadSource(first.text, first.name, first.name);
    } else {
      loadSource('.code\n', 'playground.asm', '');
    }
  }
}

start().then(() => {
  for (const id of ['aa-yy', 'listing']) $(id).classList.toggle('blanks', blanksBox.checked);
  editor.focus();
});
