// The playground tested in a real browser: headless Chromium (see
// chromium.js) loads the built page from disk and each case's source through
// the page's test hook; what the panes show is compared with what the native
// program gives for the same bytes ("macro_30 -o - NAME": standard output is
// aa.yy's bytes, standard error the diagnostics, and its exit status;
// "macro_30 -o /dev/null -l - NAME": the listing). Then what a person does
// with the page: the editor, files, Stop, Share, the panes at a phone's
// size, dark mode and the contrast of every text.
//
//   node web/browser_test.js PAGE.html NATIVE_MACRO_30 EXAMPLES_DIR
//   node web/browser_test.js PAGE.html --screenshot OUT.png [EXAMPLE [WxH [dark|light [STEP]]]]
//   node web/browser_test.js PAGE.html --measure    the time of a 10^4-line source's run and
//                                                   of its Step mode, and the longest tasks of
//                                                   the main thread on it and on two 1 MB lines
//   node web/browser_test.js PAGE.html --views EXAMPLES_DIR
//                                                   which steps of the examples leave what they
//                                                   are about out of view (a report)
'use strict';

const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {launch, evaluate, waitFor, open, reload, pressKey, centreOf, mouse, click, sleep, kWaitMs} =
    require('./chromium.js');

async function waitForRuns(page, count) {
  await waitFor(page, `Number(document.body.dataset.runs || 0) >= ${count}`, 'a run');
}

// What the page shows, read from its panes, and the bytes its download saves.
const kReadPage = `(async () => {
  const bytes = await window.m30Playground.aaYyBytes();
  return {
    aa: document.getElementById('aa-yy').textContent,
    messages: [...document.querySelectorAll('#diagnostics button.goto .msg')].map((e) => e.textContent),
    listing: document.getElementById('listing').textContent,
    note: document.getElementById('aa-note').hidden ? '' : document.getElementById('aa-note').textContent,
    status: document.getElementById('status').textContent,
    download: bytes === null ? null : btoa(String.fromCharCode(...bytes)),
    engine: window.m30Playground.engine(),
  };
})()`;

function pageUrl(page, query, source) {
  const hash = source === undefined ? '' : '#' + Buffer.from(source, 'utf8').toString('base64');
  return 'file://' + path.resolve(page) + '?' + query + hash;
}

// ---- The native program on the same bytes

function native(program, name, source, warnings = true) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'm30-native-'));
  try {
    fs.writeFileSync(path.join(dir, name), source);
    // The page shows the messages without the source line and caret under them.
    const options = warnings ? ['-fno-caret'] : ['-fno-caret', '-w'];
    const run = spawnSync(program, [...options, '-o', '-', name], {cwd: dir, maxBuffer: 1 << 30});
    if (run.error) throw run.error;
    const listing = spawnSync(program, [...options, '-o', '/dev/null', '-l', '-', name],
                              {cwd: dir, maxBuffer: 1 << 30});
    if (listing.error) throw listing.error;
    return {stdout: run.stdout, stderr: run.stderr, status: run.status, listing: listing.stdout};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// ---- The cases

// Sources beside the examples: warnings, a diagnostic raised in an
// expansion (with its notes), a line cut by the 79-character read (after
// which the messages still number the lines as the editor does), a stray
// "mend" (a fatal stop after a diagnostic), and text beyond ASCII.
function extraCases() {
  const cut = '; ' + 'a long comment line '.repeat(5) + 'LOAD x\n';
  let suffixes = 'macro M x\nx:\nmend M\n.code\n';
  for (let i = 0; i < 28; i++) suffixes += 'M a\n';
  return [
    {name: 'warnings.asm', source: 'macro OPEN v\nLOAD v\nSTOP ; halt\n'},
    {name: 'suffixes.asm', source: suffixes},
    {name: 'cut.asm', source: '.code\n' + cut + 'done:\ndone:\n'},
    {name: 'stray-mend.asm', source: '.code\ndone:\ndone:\nmend\nLOAD a\n'},
    {name: 'names.asm', source: '; caf\u00e9 \u2192 \u{1F600}\n.code\nLOAD caf\u00e9\nSTOP\n'},
    {name: 'empty.asm', source: ''},
  ];
}

function exampleCases(dir) {
  return fs.readdirSync(dir).filter((f) => f.endsWith('.asm')).sort().map((name) => ({
    name, source: fs.readFileSync(path.join(dir, name), 'utf8'),
  }));
}

function lines(text) {
  return text === '' ? [] : text.replace(/\n$/, '').split('\n');
}

// Windows-1252's characters for the bytes 0x80 to 0x9F (the others are
// Latin-1's), as the WHATWG encoding standard maps them; node's own decoder
// of that name reads the bytes as Latin-1.
const kCodePage80 = [
  0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021, 0x2C6, 0x2030, 0x160, 0x2039, 0x152,
  0x8D, 0x17D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x2DC, 0x2122,
  0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178,
];

// The bytes as the page shows them: in the source's encoding, a byte that is
// no part of a UTF-8 character as U+FFFD.
function decode(bytes, encoding) {
  if (encoding === 'windows-1252') {
    return [...bytes].map((b) => String.fromCharCode(b >= 0x80 && b < 0xA0 ? kCodePage80[b - 0x80] : b))
        .join('');
  }
  return new TextDecoder(encoding, {ignoreBOM: true}).decode(bytes);
}

// Where two texts part: the first place they differ, with a little of each.
function firstDifference(what, shown, wanted, against) {
  let at = 0;
  while (at < shown.length && shown[at] === wanted[at]) at += 1;
  const around = (t) => JSON.stringify(t.slice(Math.max(0, at - 40), at + 40));
  return `${what} differs at ${at}: ${around(shown)}, ${against} ${around(wanted)}`;
}

// The differences between what the page shows and what the native program
// gives, as a list of problems (empty when they agree).
function compare(shown, expected, encoding = 'utf-8') {
  const problems = [];
  const lf = Buffer.from(expected.stdout.toString('latin1').replace(/\r\n/g, '\n'), 'latin1');
  const wantAa = expected.status === 0 ? decode(lf, encoding) : '';
  if (shown.aa !== wantAa) problems.push(firstDifference('aa.yy pane', shown.aa, wantAa, 'native'));
  const wantDownload = expected.status === 0 ? expected.stdout.toString('base64') : null;
  if (shown.download !== wantDownload) {
    problems.push(firstDifference('download', String(shown.download), String(wantDownload), 'native'));
  }
  const wantMessages = lines(decode(expected.stderr, encoding));
  if (JSON.stringify(shown.messages) !== JSON.stringify(wantMessages)) {
    problems.push(`diagnostics ${JSON.stringify(shown.messages)}, native standard error ` +
                  JSON.stringify(wantMessages));
  }
  const wantListing = decode(expected.listing, encoding);
  if (shown.listing !== wantListing) {
    problems.push(firstDifference('listing pane', shown.listing, wantListing, 'native -l -'));
  }
  if (!shown.status.endsWith('exit ' + expected.status)) {
    problems.push(`status "${shown.status}", native exit status ${expected.status}`);
  }
  if (expected.status === 2) {
    // The stop's line: the last one that is no note.
    const stop = [...wantMessages].reverse().find((line) => !/: note: /.test(line));
    if (!shown.note.includes(stop)) problems.push(`the stop's message is not shown: "${shown.note}"`);
  }
  return problems;
}

// ---- Helpers for the interactions

const selection = (page) => evaluate(page, 'window.m30Playground.selected()');
const text = (page, selector) =>
    evaluate(page, `(document.querySelector(${JSON.stringify(selector)}) || {}).textContent`);

// Replaces the editor's text as typing would.
async function typeOver(page, source) {
  await evaluate(page, `window.m30Playground.select(0, window.m30Playground.text().length)`);
  await page.send('Input.insertText', {text: source});
}

async function typeAtEnd(page, source) {
  await evaluate(page, `(() => { const n = window.m30Playground.text().length;
      window.m30Playground.select(n, n); })()`);
  await page.send('Input.insertText', {text: source});
}

// Puts the file in the page's Open... input, as choosing it would.
async function openFile(page, file) {
  const {root} = await page.send('DOM.getDocument', {});
  const {nodeId} = await page.send('DOM.querySelector', {nodeId: root.nodeId, selector: '#open-file'});
  await page.send('DOM.setFileInputFiles', {nodeId, files: [file]});
}

// The bytes the page saves when the expression runs (a click on a button):
// base64, or null when nothing was saved.
async function saved(page, expression, name) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'm30-downloads-'));
  let listener;
  try {
    await page.browser('Browser.setDownloadBehavior',
                       {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
    const done = new Promise((resolve) => {
      listener = (m) => {
        if (m.method === 'Browser.downloadProgress' && m.params.state !== 'inProgress') resolve(m);
      };
      page.listeners.add(listener);
    });
    await evaluate(page, expression);
    const event = await Promise.race([done, sleep(kWaitMs).then(() => null)]);
    const file = path.join(downloads, name);
    return event && fs.existsSync(file) ? fs.readFileSync(file).toString('base64') : null;
  } finally {
    page.listeners.delete(listener);
    fs.rmSync(downloads, {recursive: true, force: true});
  }
}

// The centre of aa.yy's line k (from 0), scrolled into view.
async function outputLine(page, k) {
  return evaluate(page, `(() => {
    const pre = document.getElementById('aa-yy');
    pre.scrollTop = Math.max(0, ${k} * 20 - 40);
    const r = pre.getBoundingClientRect();
    const top = parseFloat(getComputedStyle(pre).paddingTop);
    return {x: r.left + 60, y: r.top + top + ${k} * 20 + 10 - pre.scrollTop};
  })()`);
}

// The text of the elements the selector finds.
const texts = (page, selector) => evaluate(
    page, `[...document.querySelectorAll(${JSON.stringify(selector)})].map((e) => e.textContent)`);

// A runaway source: a call that would replay lines towards the bound of
// 2^28 nodes, for a run long enough to stop.
function runawaySource() {
  let runaway = '';
  for (let level = 1, callee = 'E'; level <= 15; callee = 'M' + level, level++) {
    runaway += `macro M${level}\n` + `${callee}\n`.repeat(4) + `mend M${level}\n`;
  }
  return 'macro E\nmend E\n' + runaway + '.code\nM15\n';
}

// ---- The interactions at the desk: 1366x900

async function interactions(page, file, program, dir, check, report) {
  // A click on a diagnostic selects its line in the editor.
  const errors = fs.readFileSync(path.join(dir, 'errors.asm'), 'utf8');
  await open(page, pageUrl(file, 'test=1&name=errors.asm', errors));
  await waitForRuns(page, 1);
  await evaluate(page, `document.querySelectorAll('#diagnostics button.goto')[2].click()`);
  const line33 = errors.split('\n')[32];
  check('a click on a diagnostic selects its line', await selection(page), line33);
  // The title names the version that macro_30 --version prints.
  const version = spawnSync(program, ['--version']).stdout.toString('utf8').split('\n')[0];
  check('the title names the program\'s version', await evaluate(page, 'document.title'),
        'errors.asm · ' + version + ' playground');
  // "Explain" shows what macro_30 --explain N prints for the diagnostic.
  await evaluate(page, `document.querySelector('#diagnostics button.explain').click()`);
  check('Explain shows the --explain text',
        await evaluate(page, `(() => { const e = document.querySelector('#diagnostics .explanation');
            return e.hidden ? '' : e.textContent; })()`),
        spawnSync(program, ['--explain', '2']).stdout.toString('utf8'));
  // A click on a row of the listing selects its source line: here the row
  // under the call on line 33, in its expansion.
  await evaluate(page, `(() => {
    document.getElementById('tab-listing').click();
    const pre = document.getElementById('listing');
    const text = pre.textContent;
    const call = text.indexOf('\\n    33 ');
    const row = text.indexOf('\\n', call + 1) + 3;  // inside the next row
    let node = pre.firstChild, at = row;
    const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
    for (node = walker.nextNode(); node && at > node.length; node = walker.nextNode()) at -= node.length;
    getSelection().collapse(node, at);
    pre.click();
    document.getElementById('tab-aa').click();
  })()`);
  check('a click on a row of the listing selects its source line', await selection(page), line33);
  // F8 goes on to the next one, Shift+F8 back.
  await pressKey(page, 'F8', 'F8', 119);
  check('F8 selects the next diagnostic\'s line', await selection(page), errors.split('\n')[37]);
  await pressKey(page, 'F8', 'F8', 119, 8);
  check('Shift+F8 selects the previous one', await selection(page), line33);

  // The page works from disk alone: it asks for nothing from anywhere.
  const asked = [];
  const listener = (m) => {
    if (m.method === 'Network.requestWillBeSent' && !/^(file|blob|data):/.test(m.params.request.url)) {
      asked.push(m.params.request.url);
    }
  };
  page.listeners.add(listener);
  await page.send('Network.enable', {});
  await open(page, 'file://' + path.resolve(file) + '?example=library.asm');
  await waitForRuns(page, 1);
  await page.send('Network.disable', {});
  page.listeners.delete(listener);
  report('the page fetches nothing', asked);

  // After a cut line the messages name the lines of the file, the editor's:
  // the click lands on the line the message means.
  const cutSource = extraCases().find((c) => c.name === 'cut.asm').source;
  await open(page, pageUrl(file, 'test=1&name=cut.asm', cutSource));
  await waitForRuns(page, 1);
  const buttons = await texts(page, '#diagnostics button.goto');
  const last = buttons.length - 1;
  await evaluate(page, `document.querySelectorAll('#diagnostics button.goto')[${last}].click()`);
  check('a click after a cut line selects the right line', await selection(page), 'done:');
  check('the message names the editor\'s line', /^cut\.asm:4:1: /.test(buttons[last]) &&
        !/\(editor line/.test(buttons[last]), true);

  // Each diagnostic is marked in the text: the name it quotes, else its
  // line; its message shows when the pointer rests on it.
  await open(page, pageUrl(file, 'test=1&name=marks.asm', '.code\ndone:\ndone:\nSTOP ; halt\n'));
  await waitForRuns(page, 1);
  check('an error underlines the token it is raised at', JSON.stringify(await texts(page, '.cm-lintRange-error')),
        '["done:"]');
  check('a warning underlines what it is about', JSON.stringify(await texts(page, '.cm-lintRange-warning')),
        '[";"]');
  await mouse(page, 'mouseMoved', await centreOf(page, '.cm-lintRange-error'));
  await waitFor(page, `document.querySelector('.cm-tooltip-lint') !== null`, 'the tooltip');
  check('the message shows on hover', await text(page, '.cm-tooltip-lint'),
        'error: label \'done\' is already placed at line 2 [13]');
  await mouse(page, 'mouseMoved', {x: 5, y: 5});

  // The source is coloured by what each field is.
  await open(page, pageUrl(file, 'test=1&name=colours.asm',
                           'macro M p\nLOAD #1 ; first\nmend M\n.code\nhere:\nM 12\n'));
  await waitForRuns(page, 1);
  const colours = await evaluate(page, `Object.fromEntries(['meta', 'macroName', 'keyword', 'atom',
      'comment', 'labelName', 'number'].map((c) => [c, [...document.querySelectorAll('.tok-' + c)]
      .map((e) => e.textContent).join(' ')]))`);
  check('the source is coloured field by field', JSON.stringify(colours), JSON.stringify({
    meta: 'macro mend .code', macroName: 'M M M', keyword: 'LOAD', atom: '#1', comment: '; first',
    labelName: 'here:', number: '12',
  }));

  // A program put over the whole of an example is not named as the example.
  await open(page, 'file://' + path.resolve(file) + '?test=1&example=count.asm#' +
                   Buffer.from('').toString('base64'));
  await evaluate(page, `(() => { const s = document.getElementById('example');
      s.value = 'count.asm'; s.dispatchEvent(new Event('change')); })()`);
  await waitForRuns(page, 1);
  const exampleName = await evaluate(page, `document.getElementById('name').value`);
  await typeOver(page, '.code\ndone:\ndone:\n');
  await waitFor(page, `[...document.querySelectorAll('#diagnostics button.goto .msg')].length > 0`,
                'the messages');
  check('a program pasted over an example is named as the page\'s own, not as the example',
        JSON.stringify([exampleName, await evaluate(page, `[document.getElementById('name').value,
            document.querySelector('#diagnostics button.goto .msg').textContent.split(':')[0]]`)]),
        JSON.stringify(['count.asm', ['playground.asm', 'playground.asm']]));

  // Typing runs the new source after a pause; Ctrl+Z takes it back.
  await open(page, pageUrl(file, 'test=1&name=typed.asm', '.code\n'));
  await waitForRuns(page, 1);
  const typed = 'LOAD\tx\nSTOP ; halt\n';
  await typeAtEnd(page, typed);
  await waitForRuns(page, 2);
  const shown = await evaluate(page, kReadPage);
  check('typing runs the source again',
        compare(shown, native(program, 'typed.asm', '.code\n' + typed)).join('; '), '');
  // Tab types a tab character in the editor.
  await pressKey(page, 'Tab', 'Tab', 9);
  check('Tab types a tab', await evaluate(page, `window.m30Playground.text().endsWith('\\t')`), true);
  await pressKey(page, 'z', 'KeyZ', 90, 2);
  check('Ctrl+Z undoes the tab', await evaluate(page, 'window.m30Playground.text()'), '.code\n' + typed);
  await pressKey(page, 'f', 'KeyF', 70, 2);
  check('Ctrl+F opens the search', await evaluate(page, `document.querySelector('.cm-search') !== null`),
        true);

  // Where a line came from: a line of aa.yy and its source line, both ways.
  const incr = 'macro INCR v\nLOAD v\nADD one\nmend INCR\n.code\nINCR a\nSTOP\n';
  await open(page, pageUrl(file, 'test=1&name=incr.asm', incr));
  await waitForRuns(page, 1);
  await mouse(page, 'mouseMoved', await outputLine(page, 2));
  await waitFor(page, `document.querySelector('.cm-from-origin') !== null`, 'the source line marked');
  check('pointing at a line of aa.yy marks its source line (an expansion: the call) and its body line',
        JSON.stringify([await text(page, '.cm-from-origin'), await text(page, '.cm-from-body'),
                        await text(page, '#origin')]),
        JSON.stringify(['INCR a', 'ADD one',
                        'aa.yy line 3 comes from source line 6, through line 2 of INCR\'s body ' +
                            '(source line 3).']));
  await click(page, await outputLine(page, 3));
  check('a click on a line of aa.yy selects its source line', await selection(page), 'STOP');
  await evaluate(page, `window.m30Playground.select(${incr.indexOf('INCR a')}, ${incr.indexOf('INCR a')})`);
  await mouse(page, 'mouseMoved', {x: 5, y: 5});
  await waitFor(page, `document.getElementById('origin').textContent.startsWith('Source line 6')`,
                'the lines of line 6');
  check('a source line marks the lines of aa.yy it gave',
        JSON.stringify(await evaluate(page, `(() => { const b = document.querySelector('.band.selected');
            return [b.hidden, b.style.top, b.style.height,
                    document.getElementById('origin').textContent]; })()`)),
        JSON.stringify([false, '28px', '40px', 'Source line 6 gave aa.yy lines 2–3.']));

  // Pointing at a line of aa.yy brings its source line into the editor's
  // view, far down as it is; the keys do what the pointer does.
  const library = fs.readFileSync(path.join(dir, 'library.asm'), 'utf8');
  await open(page, pageUrl(file, 'test=1&name=library.asm', library));
  await waitForRuns(page, 1);
  const inEditorView = `(() => { const e = document.querySelector('.cm-from-origin');
      if (!e) return null;
      const r = e.getBoundingClientRect(), b = document.querySelector('.cm-scroller').getBoundingClientRect();
      return [e.textContent.trim(), r.top >= b.top && r.bottom <= b.bottom]; })()`;
  const aaLines = (await evaluate(page, `document.getElementById('aa-yy').textContent`)).split('\n');
  const far = aaLines.indexOf('SUB\t\tone');
  await mouse(page, 'mouseMoved', await outputLine(page, far));
  await nextFrame(page);
  const pointed = await evaluate(page, inEditorView);
  await mouse(page, 'mouseMoved', {x: 5, y: 5});
  await evaluate(page, `document.getElementById('aa-yy').focus()`);
  for (let i = 0; i <= far; i++) await pressKey(page, 'ArrowDown', 'ArrowDown', 40);
  await nextFrame(page);
  const keyed = [await text(page, '#origin'), await evaluate(page, inEditorView)];
  await pressKey(page, 'Enter', 'Enter', 13);
  check('a line of aa.yy brings its source line into view, by pointer and by key',
        JSON.stringify([pointed, keyed, await selection(page)]),
        JSON.stringify([['TIMES   loop, k, sum, k', true],
                        [`aa.yy line ${far + 1} comes from source line 63, through line 3 of TIMES's ` +
                             'body (source line 43), through line 1 of DECR\'s body (source line 35), ' +
                             'through line 2 of SUBFROM\'s body (source line 29).',
                         ['TIMES   loop, k, sum, k', true]],
                        library.split('\n')[62]]));

  // Far down a long aa.yy (the pane lays it out in blocks), the line under
  // the pointer is still the one whose source line is marked.
  let long = '.code\n';
  for (let i = 2; i <= 700; i++) long += `LOAD x${i}\n`;
  await open(page, pageUrl(file, 'test=1&name=long.asm', long));
  await waitForRuns(page, 1);
  const at = await outputLine(page, 599);
  await mouse(page, 'mouseMoved', at);
  await waitFor(page, `document.getElementById('origin').textContent.startsWith('aa.yy line 600')`,
                'the origin of line 600');
  check('far down a long aa.yy, the line pointed at is the one placed',
        JSON.stringify(await evaluate(page, `(async () => {
          // A block that came into view is laid out by the next frame.
          for (let i = 0; i < 2; i++) await new Promise((r) => requestAnimationFrame(r));
          const range = document.caretRangeFromPoint(${at.x}, ${at.y});
          const before = document.createRange();
          before.setStart(document.getElementById('aa-yy'), 0);
          before.setEnd(range.startContainer, range.startOffset);
          const text = document.getElementById('aa-yy').textContent;
          const offset = before.toString().length;
          const from = text.lastIndexOf('\\n', offset - 1) + 1;
          return [text.slice(from, text.indexOf('\\n', offset)),
                  document.getElementById('origin').textContent];
        })()`)),
        JSON.stringify(['LOAD\t\tx600', 'aa.yy line 600 comes from source line 600.']));

  // Open... reads a file as its bytes: the run is the native program's on
  // the same bytes, and Save source gives them back unchanged. Latin-1 (not
  // UTF-8, shown as Windows-1252 and said so), CRLF line ends, and carriage
  // returns outside line ends.
  const files = fs.mkdtempSync(path.join(os.tmpdir(), 'm30-open-'));
  try {
    const sources = [
      {what: 'a Latin-1 file', name: 'latin1.asm', encoding: 'windows-1252',
       bytes: Buffer.from('; caf\xe9 \xa9 \x80 na\xefve\r\n.code\r\nLOAD caf\xe9\r\nSTOP\r\n', 'latin1'),
       note: /not UTF-8.*Windows-1252/, badge: 'Windows-1252 · CRLF'},
      {what: 'a CRLF file', name: 'crlf.asm', encoding: 'utf-8',
       bytes: Buffer.from('.code\r\nLOAD\ta\r\nLOAD\tb\r\ndone:\r\ndone:\r\n', 'latin1'),
       note: null, badge: 'UTF-8 · CRLF'},
      {what: 'a file with lone carriage returns', name: 'cr.asm', encoding: 'utf-8',
       bytes: Buffer.from('.code\r\nLOAD\ta\r\nLO\rAD b\r\ndone:\n', 'latin1'),
       note: /carriage returns/, badge: 'UTF-8 · mixed line ends'},
    ];
    for (const s of sources) {
      fs.writeFileSync(path.join(files, s.name), s.bytes);
      await open(page, pageUrl(file, 'test=1&name=before.asm', '.code\n'));
      await waitForRuns(page, 1);
      await openFile(page, path.join(files, s.name));
      await waitForRuns(page, 2);
      const problems = compare(await evaluate(page, kReadPage), native(program, s.name, s.bytes),
                               s.encoding);
      const note = await evaluate(page, `(() => { const n = document.getElementById('source-note');
          return n.hidden ? '' : n.textContent; })()`);
      if (s.note ? !s.note.test(note) : note !== '') problems.push(`the note says "${note}"`);
      const badge = await text(page, '#encoding');
      if (badge !== s.badge) problems.push(`the badge says "${badge}"`);
      check(`Open... runs ${s.what} as the program does`, problems.join('; '), '');
      check(`Save source gives ${s.what} back byte for byte`,
            await saved(page, `document.getElementById('save-source').click()`, s.name),
            s.bytes.toString('base64'));
    }
  } finally {
    fs.rmSync(files, {recursive: true, force: true});
  }

  // While a long run goes on, the last source's output is marked as such and
  // cannot be downloaded; after Stop nothing of it stays, the focus stays on
  // the button, and Download does not start the run again.
  const count = fs.readFileSync(path.join(dir, 'count.asm'), 'utf8');
  await open(page, pageUrl(file, 'test=1&name=count.asm', count));
  await waitForRuns(page, 1);
  await typeOver(page, runawaySource());
  await waitFor(page, `document.getElementById('run').textContent === 'Stop'`, 'the Stop button');
  check('while a long run goes on, the last output is marked old and Download is off',
        JSON.stringify(await evaluate(page, `[document.getElementById('status').textContent,
            document.getElementById('download').disabled,
            document.getElementById('out-pane').classList.contains('stale')]`)),
        JSON.stringify(['Running…', true, true]));
  await click(page, await centreOf(page, '#run'));
  check('Stop ends a long run and clears the panes',
        JSON.stringify(await evaluate(page, `[document.getElementById('status').textContent,
            document.getElementById('aa-yy').textContent, document.getElementById('download').disabled,
            document.querySelectorAll('.cm-lintRange').length]`)),
        JSON.stringify(['Stopped', '', true, 0]));
  check('the focus stays on the button after Stop',
        await evaluate(page, `document.activeElement.id + ' ' + document.activeElement.textContent`),
        'run Run');
  const afterStop = await evaluate(page, `window.m30Playground.aaYyBytes().then((b) =>
      [b, window.m30Playground.busy(), document.getElementById('status').textContent])`);
  await pressKey(page, 'S', 'KeyS', 83, 2 | 8);
  check('Download after Stop does not run the source again',
        JSON.stringify([...afterStop, await evaluate(page, 'window.m30Playground.busy()')]),
        JSON.stringify([null, false, 'Stopped', false]));
  await typeOver(page, '.code\nLOAD a\n');
  await waitForRuns(page, 2);
  check('after a stop the next source runs',
        compare(await evaluate(page, kReadPage), native(program, 'count.asm', '.code\nLOAD a\n'))
            .join('; '),
        '');

  // The download button saves aa.yy's bytes as the native program writes them.
  await open(page, pageUrl(file, 'test=1&name=count.asm', count));
  await waitForRuns(page, 1);
  check('the download button saves aa.yy with CRLF line ends',
        await saved(page, `document.getElementById('download').click()`, 'aa.yy'),
        native(program, 'count.asm', count).stdout.toString('base64'));

  // A text larger than the pane shows: the badge and the note count the
  // whole of aa.yy, as the download has it.
  let large = 'macro E\nLOAD x\nmend E\n';
  for (let level = 1, callee = 'E'; level <= 5; callee = 'M' + level, level++) {
    large += `macro M${level}\n` + `${callee}\n`.repeat(16) + `mend M${level}\n`;
  }
  large += '.code\nM5\n';
  await open(page, pageUrl(file, 'test=1&name=large.asm', large));
  await waitForRuns(page, 1);
  const big = native(program, 'large.asm', large).stdout;
  const bigLines = big.toString('latin1').split('\r\n').length - 1;
  const said = await evaluate(page, `window.m30Playground.aaYyBytes().then((b) =>
      [document.getElementById('status').textContent, document.getElementById('aa-note').textContent,
       b.length])`);
  check('a large aa.yy: the badge, the note and the download agree with the program',
        JSON.stringify(said), JSON.stringify([
          `aa.yy: ${bigLines.toLocaleString('en-US')} lines · exit 0`,
          `Showing the first ${(await evaluate(page, `document.getElementById('aa-yy').textContent
              .split('\\n').length - 1`)).toLocaleString('en-US')} of ` +
              `${bigLines.toLocaleString('en-US')} lines; Download aa.yy saves all of them ` +
              `(${(big.length / (1024 * 1024)).toFixed(1)} MB).`,
          big.length,
        ]));

  // Copy puts aa.yy's text on the clipboard.
  await open(page, pageUrl(file, 'test=1&name=count.asm', count));
  await waitForRuns(page, 1);
  await click(page, await centreOf(page, '#copy'));
  await waitFor(page, `!document.getElementById('share-note').hidden`, 'the word after Copy');
  check('Copy copies aa.yy', await evaluate(page, 'navigator.clipboard.readText()'),
        native(program, 'count.asm', count).stdout.toString('utf8').replace(/\r\n/g, '\n'));

  // The version of the program and its manual page.
  const projectVersion = /project\s*\(\s*macro_30\s+VERSION\s+([0-9.]+)/.exec(
      fs.readFileSync(path.join(__dirname, '..', 'CMakeLists.txt'), 'utf8'))[1];
  check('the page shows the program\'s version', await text(page, '#version'), projectVersion);
  check('the manual page opens from the page',
        await evaluate(page, `fetch(document.getElementById('manual').href).then((r) => r.text())
            .then((t) => t.includes('MACRO_30(1)') && t.includes('macro_30 ${projectVersion}') &&
                         t.includes('The command-line mode'))`),
        true);

  // The panes resize: the separator moves with the keys and the pointer.
  const width = () => evaluate(page, `document.querySelector('.left').getBoundingClientRect().width`);
  const before = await width();
  await evaluate(page, `document.getElementById('split-columns').focus()`);
  await pressKey(page, 'ArrowRight', 'ArrowRight', 39);
  const byKey = await width();
  const handle = await centreOf(page, '#split-columns');
  await mouse(page, 'mousePressed', handle);
  await mouse(page, 'mouseMoved', {x: handle.x - 200, y: handle.y}, true);
  await mouse(page, 'mouseReleased', {x: handle.x - 200, y: handle.y});
  const byPointer = await width();
  check('the panes resize by key and by pointer',
        JSON.stringify([Math.round(byKey - before), Math.abs(byPointer - (byKey - 200)) <= 2]),
        JSON.stringify([24, true]));
}

// ---- The Step mode, against the listing of the native program

// Tabs expanded to every 8th column, trailing blanks dropped.
function expandTabs(text) {
  let out = '';
  for (const c of text) out += c === '\t' ? ' '.repeat(8 - out.length % 8) : c;
  return out.trimEnd();
}

// The rows of a table at the end of the listing, each as its cells.
function listingTable(listing, title) {
  const lines = listing.split('\n');
  const at = lines.indexOf(title);
  const rows = [];
  if (at < 0) return rows;
  for (let i = at + 4; i < lines.length && lines[i] !== ''; i++) {
    if (!lines[i].startsWith('(no ')) rows.push(lines[i].trim().split(/ {2,}/));
  }
  return rows;
}

// What the listing says of each row a step of the pass gives, with the
// state after it worked out from the rows alone: the frames (a call row
// pushes one with its arguments, a call node one with the caller's
// arguments its #N name, a label placed with a suffix replaces the
// argument it was passed as; a row at depth d ends the frames below d),
// the output so far and the rows of the tables made so far.
function listingSteps(listing, source) {
  const lines = listing.split('\n');
  const sourceLines = source.split('\n');
  const macros = listingTable(listing, 'Macro name table');
  const nodes = listingTable(listing, 'Definition table');
  const macroNamed = (name) => macros.find((m) => m[1].toLowerCase() === name.toLowerCase());
  const steps = [];
  const output = [];
  let stack = [];
  let [macroCount, nodeCount, labelCount] = [0, 0, 0];
  for (let i = lines.findIndex((l) => l.startsWith('------ -- ')) + 1; lines[i] !== ''; i++) {
    const row = lines[i];
    if (row.startsWith('  ***')) continue;
    const number = row.slice(0, 6).trim();
    let outputSide = row.length > 60 ? row.slice(60) : '';
    const step = {};
    if (number !== '') {
      step.line = Number(number);
      const text = sourceLines[step.line - 1];
      if (row.slice(10) === expandTabs(text)) outputSide = '';
      stack = [];
      const tokens = text.split(/[\t ,]+/).filter((t) => t !== '');
      const cut = tokens.findIndex((t) => t.startsWith(';'));
      const words = cut < 0 ? tokens : tokens.slice(0, cut);
      const callee = words.length ? macroNamed(words[0]) : null;
      if (row[7] !== 'd' && callee && Number(callee[4]) < step.line) {
        stack.push({macro: callee[1], args: words.slice(1)});
      }
    } else {
      step.depth = Number(row.slice(6, 9));
      const [, macro, node] = /^ *(\S+) (\d+): /.exec(row.slice(10, 50));
      Object.assign(step, {macro, node: Number(node)});
      stack = stack.slice(0, step.depth);
      const [, , , kind, mnemonic, operands = ''] = nodes[step.node - 1];
      const callee = macroNamed(mnemonic);
      const caller = stack[step.depth - 1];
      if (kind !== 'mend' && callee) {
        const args = operands.split(', ').filter((a) => a !== '').map((a) => {
          const ref = /^#(\d)/.exec(a);
          return ref && caller.args[ref[1] - 1] !== undefined ? caller.args[ref[1] - 1] : a;
        });
        stack.push({macro: callee[1], args});
      }
      const placed = /\[placed as (\S+) \(passed .*\)\]$/.exec(outputSide);
      const ref = /^#(\d)/.exec(operands);
      if (placed && ref) caller.args[ref[1] - 1] = placed[1];
    }
    const note = / ?\[([^\]]*)\]$/.exec(outputSide);
    const line = note ? outputSide.slice(0, note.index).trimEnd() : outputSide;
    if (note && note[1].startsWith('macro ')) macroCount += 1;
    if (note && note[1].startsWith('node ')) nodeCount += 1;
    if (line !== '' || (note && note[1] === 'two tabs')) {
      output.push(line);
      if (line.endsWith(':')) labelCount += 1;
    }
    steps.push(Object.assign(step, {
      frames: stack.map((f) => ({macro: f.macro, args: [...f.args]})),
      entries: stack.reduce((n, f, level) => n + f.args.length + 1 + (level > 0 ? 1 : 0), 0),
      output: [...output], macros: macroCount, nodes: nodeCount, labels: labelCount,
    }));
  }
  return {steps, tables: {mnt: macros, mdt: nodes, labels: listingTable(listing, 'Label table')}};
}

// Every step of the Step mode as the panel shows it: its text, the frames,
// and the output and the tables as they are drawn (the boxes draw only the
// rows in view: those the step added among them).
const kReadSteps = `(() => {
  const range = ([from, to]) => Array.from({length: to - from}, (_, i) => from + i);
  const cells = (rows) => rows.map((row) => {
    const copy = [...row];
    while (copy.length && copy[copy.length - 1] === '') copy.pop();
    return copy;
  });
  const all = [];
  const steps = window.m30Playground.stepCount();
  for (let k = 0; k < steps; k++) {
    window.m30Playground.showStep(k);
    const lists = window.m30Playground.stepLists();
    all.push({
      place: document.getElementById('step-place').textContent,
      sentence: document.getElementById('step-sentence').textContent,
      frames: [...document.querySelectorAll('#step-frames li.frame')].map((li) => ({
        macro: li.querySelector('.frame-macro').textContent,
        args: [...li.querySelectorAll('.arg')].map((a) => a.textContent.replace(/^#\\d+ (\\S+ )?= /, '')),
      })),
      entries: Number(document.getElementById('step-budget').getAttribute('aria-valuenow')),
      output: lists.output.rows,
      outputAdded: range(lists.output.added),
      mnt: cells(lists.mnt.rows), mdt: cells(lists.mdt.rows), labels: cells(lists.labels.rows),
      labelsAdded: range(lists.labels.added),
      drawnAdded: [...document.querySelectorAll('#step-body .added')].map((e) => e.textContent),
      diagnostics: [...document.querySelectorAll('#step-diagnostics li')].map((e) => e.textContent),
    });
  }
  return all;
})()`;

const stepShown = (page) => evaluate(page, 'window.m30Playground.step()');

// The first step (from 0) for which the expression, of the step shown, holds;
// -1 for none.
const stepWhere = (page, expression) => evaluate(page, `(() => {
  for (let k = 0; k < window.m30Playground.stepCount(); k++) {
    window.m30Playground.showStep(k);
    if (${expression}) return k;
  }
  return -1;
})()`);
const nextFrame = (page) =>
    evaluate(page, 'new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');

// The page's steps of the source, against the rows of the native listing:
// the problems found (none when they agree), and the steps as shown.
async function stepsAgainstListing(page, file, program, name, source) {
  await open(page, pageUrl(file, 'test=1&name=' + name, source));
  await waitForRuns(page, 1);
  await evaluate(page, `document.getElementById('step-mode').click()`);
  await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
  const shown = (await evaluate(page, kReadSteps)).filter((s) => !s.place.startsWith('Mend node'));
  const wanted = listingSteps(native(program, name, source).listing.toString('utf8'), source);
  const problems = [];
  if (shown.length !== wanted.steps.length) {
    problems.push(`${shown.length} steps besides the mends, ${wanted.steps.length} rows in the listing`);
  }
  const same = (what, k, a, b) => {
    if (JSON.stringify(a) !== JSON.stringify(b) && problems.length < 12) {
      problems.push(`step ${k + 1}, ${what}: ${JSON.stringify(a)}, the listing ${JSON.stringify(b)}`);
    }
  };
  for (let k = 0; k < Math.min(shown.length, wanted.steps.length); k++) {
    const [step, want] = [shown[k], wanted.steps[k]];
    const where = want.line ? `: source line ${want.line}` :
                              ` · node ${want.node} of ${want.macro},`;
    same('the place', k, step.place.includes(where) && (want.line ? !step.place.includes('depth') :
         step.place.endsWith(`· depth ${want.depth}`)), true);
    same('the frames', k, step.frames, want.frames);
    same('the entries', k, step.entries, want.entries);
    same('the output', k, step.output.map(expandTabs), want.output);
    // A macro's first node is not there before its first body line is.
    same('the macro name table', k, step.mnt, wanted.tables.mnt.slice(0, want.macros).map((row) =>
        want.nodes < Number(row[3]) ? [...row.slice(0, 3), '-', ...row.slice(4)] : row));
    same('the definition table', k, step.mdt, wanted.tables.mdt.slice(0, want.nodes));
    same('the label table', k, step.labels, wanted.tables.labels.slice(0, want.labels));
  }
  return {problems, shown};
}

async function stepping(page, file, program, dir, check, report) {
  // library.asm: calls three deep and a label placed three times; and a
  // label macro with a comment in its body, whose label the program has
  // placed already. Each step but the ends of calls (a mend gives no row)
  // is a row of the listing, in order; after each, the stack, the output
  // and the tables are those the rows up to it tell.
  const again = 'macro M x\n; the label it is passed\nx:\nJMP x\nmend M\n.code\nx:\nM x\nM x\n';
  const {problems: taken} = await stepsAgainstListing(page, file, program, 'again.asm', again);
  report('stepping again.asm: each step\'s line, stack, output and tables are the listing\'s', taken);
  const library = fs.readFileSync(path.join(dir, 'library.asm'), 'utf8');
  const {problems, shown} = await stepsAgainstListing(page, file, program, 'library.asm', library);
  report('stepping library.asm: each step\'s line, stack, output and tables are the listing\'s',
         problems);
  // The steps of the second TIMES call: its label is taken, placed as
  // loopa, and its frame holds loopa from then on.
  const placed = shown.findIndex((s) => s.sentence.includes('placed as loopa'));
  check('the label step says what happened and marks its row and its line',
        JSON.stringify(placed < 0 ? null : [shown[placed].sentence, shown[placed].labelsAdded,
                                            shown[placed].outputAdded, shown[placed].drawnAdded,
                                            shown[placed].frames[0]]),
        JSON.stringify(['Node 14 of TIMES places the label #1 = loop: loop is taken: placed as ' +
                            'loopa (label 2), and #1 stands for loopa for the rest of this call. ' +
                            'The suffix counts the times loop is placed again: this is the ' +
                            'first, so a.',
                        [1], [20], ['loopa:', '2loopa68TIMESa (passed loop)'],
                        {macro: 'TIMES', args: ['loopa', 'k', 'square', 'n']}]));

  // At that step: the frame names its bindings by the header's names, the
  // stack is drawn as its 49 entries in frame boxes, and the definition
  // table points at the node replayed and at the node the frame goes on at,
  // in words as well as colour.
  await stepWhere(page, `document.getElementById('step-sentence').textContent.includes('placed as loopa')`);
  check('the frame, the stack\'s entries and the definition table at a label placed in a call',
        JSON.stringify(await evaluate(page, `(() => {
          const cue = (e) => getComputedStyle(e, '::after').content;
          return {
            args: [...document.querySelectorAll('#step-frames li.frame .arg')].map((a) => a.textContent),
            foot: document.querySelector('#step-frames li.frame .frame-foot').textContent,
            cells: document.querySelectorAll('#step-cells .cell').length,
            frames: [...document.querySelectorAll('#step-cells .cell-frame')].map((f) =>
                [...f.children].map((c) => c.textContent)),
            here: [...document.querySelectorAll('#step-mdt .here')].map((r) => [r.firstChild.textContent, cue(r)]),
            next: [...document.querySelectorAll('#step-mdt .next')].map((r) => [r.firstChild.textContent, cue(r)]),
            added: [...document.querySelectorAll('#step-labels .added')].map(cue),
          }; })()`)),
        JSON.stringify({
          args: ['#1 lab = loopa', '#2 count = k', '#3 var = square', '#4 amount = n'],
          foot: 'next: node 15 · 5 entries: its 4 arguments and the count',
          cells: 49,
          frames: [['loopa', 'k', 'square', 'n', '4']],
          here: [['14', '"◀ here"']],
          next: [['15', '"◀ next"']],
          added: ['"new"'],
        }));

  // The controls and their keys: a step, the jumps (Shift: back), the ends,
  // the slider, and F10 from the editor.
  const controls = [];
  const record = async (what) => controls.push([what, await stepShown(page)]);
  await evaluate(page, `window.m30Playground.showStep(0); document.getElementById('step-body').focus()`);
  await pressKey(page, 'ArrowRight', 'ArrowRight', 39);
  await record('→');
  await pressKey(page, 'c', 'KeyC', 67);
  await record('C');
  await pressKey(page, 'l', 'KeyL', 76);
  await record('L');
  await pressKey(page, 'm', 'KeyM', 77);
  await record('M');
  await pressKey(page, 'C', 'KeyC', 67, 8);
  await record('Shift+C');
  await pressKey(page, 'End', 'End', 35);
  await record('End');
  await pressKey(page, 'ArrowLeft', 'ArrowLeft', 37);
  await record('←');
  await pressKey(page, 'Home', 'Home', 36);
  await record('Home');
  await evaluate(page, `document.querySelector('[data-jump="label"]').click()`);
  await record('the label button');
  await evaluate(page, `document.getElementById('step-next').click()`);
  await record('the Step button');
  await evaluate(page, `(() => { const s = document.getElementById('step-slider'); s.value = '70';
      s.dispatchEvent(new Event('input')); })()`);
  await record('the slider at 70');
  await evaluate(page, `window.m30Playground.select(0, 0)`);
  await pressKey(page, 'F10', 'F10', 121);
  await record('F10 in the editor');
  const kinds = await evaluate(page, `(() => { const all = [];
      for (let k = 0; k < window.m30Playground.stepCount(); k++) {
        window.m30Playground.showStep(k);
        all.push(document.getElementById('step-place').textContent.split(':')[0]);
      }
      window.m30Playground.showStep(${70 - 1 + 1});
      return all; })()`);
  const firstOf = (kind, from = 0) => kinds.findIndex((k, i) => i >= from && k === kind);
  const call = Math.min(...['Source call', 'Nested call'].map((k) => firstOf(k)).filter((i) => i >= 0));
  const label = firstOf('Label node');
  const mend = firstOf('Mend node', label);
  check('the keys and buttons go to the steps they name', JSON.stringify(controls), JSON.stringify([
    ['→', 1], ['C', call], ['L', label], ['M', mend], ['Shift+C', [...kinds.keys()].filter((i) =>
        i < mend && /call$/.test(kinds[i])).pop()], ['End', kinds.length - 1],
    ['←', kinds.length - 2], ['Home', 0], ['the label button', label], ['the Step button', label + 1],
    ['the slider at 70', 69], ['F10 in the editor', 70],
  ]));

  // Back pressed to the first step, or Step to the last, goes off: the focus
  // goes to the other button, and the keys go on working from there.
  await evaluate(page, `window.m30Playground.showStep(1); document.getElementById('step-back').focus();
      document.getElementById('step-back').click()`);
  const atStart = await evaluate(page, `[window.m30Playground.step(), document.activeElement.id]`);
  await pressKey(page, 'ArrowRight', 'ArrowRight', 39);
  const onward = await stepShown(page);
  await evaluate(page, `window.m30Playground.showStep(window.m30Playground.stepCount() - 2);
      document.getElementById('step-next').focus(); document.getElementById('step-next').click()`);
  const atEnd = await evaluate(page, `[window.m30Playground.step() === window.m30Playground.stepCount() - 1,
      document.activeElement.id]`);
  await pressKey(page, 'ArrowLeft', 'ArrowLeft', 37);
  check('at the first and the last step the focus stays on a control, and the arrows still step',
        JSON.stringify([atStart, onward, atEnd,
                        await evaluate(page, `window.m30Playground.stepCount() - window.m30Playground.step()`)]),
        JSON.stringify([[0, 'step-next'], 1, [true, 'step-back'], 2]));

  // Moving by calls and lines: over a call to the line after it, out of a
  // call to its caller, on to the cursor's line (its own step, or a body
  // line replayed), comments passed over; Play steps on until pressed again.
  const moves = await evaluate(page, `(async () => {
    const m = window.m30Playground;
    const place = () => document.getElementById('step-place').textContent;
    const find = (test) => {
      for (let k = 0; k < m.stepCount(); k++) { m.showStep(k); if (test(place())) return k; }
      return -1;
    };
    const press = (id, from) => { m.showStep(from); document.getElementById(id).click(); return place(); };
    const call = find((p) => p.startsWith('Source call: source line 61'));
    const deep = find((p) => p.endsWith('depth 3'));
    const line29 = ${library.indexOf('        SUB     amount')};
    m.select(line29, line29);
    const cursor = [press('step-to-cursor', 0), press('step-to-cursor', call)];
    document.getElementById('step-skip-comments').checked = true;
    const skipped = [press('step-next', 0), m.step() === find((p) => !p.startsWith('Comment'))];
    document.getElementById('step-skip-comments').checked = false;
    const result = {over: press('step-over', call), out: press('step-out', deep), cursor, skipped};
    m.showStep(0);
    document.getElementById('step-speed').value = '20';
    document.getElementById('step-play').click();
    while (m.step() < 3) await new Promise((r) => setTimeout(r, 20));
    document.getElementById('step-play').click();
    const paused = m.step();
    await new Promise((r) => setTimeout(r, 300));
    result.play = [m.step() === paused, document.getElementById('step-play').textContent];
    return result;
  })()`);
  check('over, out, to the cursor\'s line, skipping comments and play go where they say',
        JSON.stringify([moves.over, /depth 2$/.test(moves.out), moves.cursor[0],
                        /from source line 29/.test(moves.cursor[1]), !/^Comment/.test(moves.skipped[0]),
                        moves.skipped[1], moves.play]),
        JSON.stringify(['Source call: source line 62', true,
                        'Definition line: source line 29 · recorded as node 9', true, true, true,
                        [true, 'Play']]));

  // At a replayed node the source shows the call's line and the node's own
  // line in its macro's body.
  await evaluate(page, `window.m30Playground.showStep(${label})`);
  await nextFrame(page);
  check('a replayed node marks its body line in the source',
        await text(page, '.cm-from-body'), 'lab:');

  // Step pressed again goes back to aa.yy, and the step's marks go from the
  // source; pressed once more, the Step mode is where it was.
  await evaluate(page, `document.getElementById('step-mode').click()`);
  const back = await evaluate(page, `[document.getElementById('tab-aa').getAttribute('aria-selected'),
      document.querySelectorAll('.cm-from-body, .cm-from-origin').length]`);
  await evaluate(page, `document.getElementById('step-mode').click()`);
  check('Step pressed again goes back to aa.yy, and once more to the step it showed',
        JSON.stringify([...back, await stepShown(page), await text(page, '.cm-from-body')]),
        JSON.stringify(['true', 0, label, 'lab:']));

  // Three calls deep, each call line of the chain is marked: SUBFROM's
  // node replayed, called from DECR's body, called from TIMES's body.
  await stepWhere(page, `document.querySelectorAll('#step-frames li.frame').length === 3`);
  await nextFrame(page);
  check('a frame called from a body takes an entry more, and says why',
        await evaluate(page, `document.querySelectorAll('#step-frames li.frame .frame-foot')[1].textContent
            .replace(/^.* · /, '')`),
        '3 entries: the node its caller resumes at, its argument and the count');
  check('at depth 3 every call line of the chain is marked in the source',
        JSON.stringify(await evaluate(page, `[...document.querySelectorAll('.cm-from-chain')]
            .map((e) => e.textContent.trim().split(/\\s+/).slice(0, 2).join(' '))`)),
        JSON.stringify(['SUBFROM var,', 'DECR count']));
  // Each marked line is told by a mark of its own beside its number, not by
  // its colour alone: the kind of each marked line and the mark its number
  // has, at SUBFROM's first node (its body line apart from the calls).
  await evaluate(page, `document.getElementById('step-next').click()`);
  await nextFrame(page);
  check('the source line, the body line and the calls of the chain each have a mark beside the number',
        JSON.stringify(await evaluate(page, `(() => {
          const numbers = [...document.querySelectorAll('.cm-lineNumbers .cm-gutterElement')];
          const pairs = new Set();
          for (const line of document.querySelectorAll('.cm-line[class*="cm-from-"]')) {
            const kind = /cm-from-(\\w+)/.exec(line.className)[1];
            const top = Math.round(line.getBoundingClientRect().top);
            const number = numbers.find((n) => Math.round(n.getBoundingClientRect().top) === top);
            pairs.add(kind + ' ' + (number ? getComputedStyle(number, '::before').content : 'no number'));
          }
          return [...pairs].sort();
        })()`)),
        JSON.stringify(['body "▷"', 'chain "↪"', 'origin "▶"']));

  // A step that raises a diagnostic shows it in the words of standard error.
  const errors = fs.readFileSync(path.join(dir, 'errors.asm'), 'utf8');
  await open(page, pageUrl(file, 'test=1&name=errors.asm', errors));
  await waitForRuns(page, 1);
  await evaluate(page, `document.getElementById('tab-step').click()`);
  await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
  const raised = [];
  await evaluate(page, `window.m30Playground.showStep(0); document.getElementById('step-body').focus()`);
  for (let i = 0; i < 4; i++) {
    await pressKey(page, 'd', 'KeyD', 68);
    raised.push(...await texts(page, '#step-diagnostics li'));
  }
  const last = await stepShown(page);
  await pressKey(page, 'd', 'KeyD', 68);
  const stderr = lines(native(program, 'errors.asm', errors).stderr.toString('utf8'));
  check('the diagnostic steps show their diagnostics as macro_30 prints them; past the last one ' +
            'D stays',
        JSON.stringify([raised, await stepShown(page) === last]),
        JSON.stringify([stderr.filter((l) => / error: /.test(l)), true]));

  // A suffix that makes a name placed already: the step says so, and shows
  // the warning as macro_30 prints it; without Warnings, no warning.
  const clash = 'macro M x\nx:\nmend M\n.code\nspina:\nM spin\nM spin\n';
  const clashed = [];
  for (const warnings of [true, false]) {
    await open(page, pageUrl(file, `test=1&warnings=${warnings ? 1 : 0}&name=clash.asm`, clash));
    await waitForRuns(page, 1);
    await evaluate(page, `document.getElementById('tab-step').click()`);
    await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
    await stepWhere(page, `document.getElementById('step-sentence').textContent.includes('placed as spina')`);
    clashed.push(await evaluate(page, `[document.getElementById('step-sentence').textContent
        .replace(/^.*this call\. /, ''), [...document.querySelectorAll('#step-diagnostics li.warning')]
        .map((e) => e.textContent)]`));
  }
  check('a suffix that clashes is told at its step, with its warning',
        JSON.stringify(clashed), JSON.stringify([
          ['The suffix counts the times spin is placed again: this is the first, so a. spina was ' +
               'placed already, at line 5: the letter is not chosen to be free, and the label ' +
               'table now holds spina twice.',
           [lines(native(program, 'clash.asm', clash).stderr.toString('utf8')).join('\n')]],
          ['The suffix counts the times spin is placed again: this is the first, so a. spina was ' +
               'placed already, at line 5: the letter is not chosen to be free, and the label ' +
               'table now holds spina twice.', []],
        ]));

  // A fatal stop is the last step, with the stack as it stood.
  const recursion = fs.readFileSync(path.join(dir, 'recursion.asm'), 'utf8');
  await open(page, pageUrl(file, 'test=1&name=recursion.asm', recursion));
  await waitForRuns(page, 1);
  await evaluate(page, `document.getElementById('tab-step').click()`);
  await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
  await evaluate(page, `document.getElementById('step-body').focus()`);
  await pressKey(page, 'End', 'End', 35);
  // The stop's own line; the note under it names the body line.
  const stop = lines(native(program, 'recursion.asm', recursion).stderr.toString('utf8'))
                   .filter((l) => / error: /.test(l)).pop();
  check('the fatal stop is the last step, with the full stack',
        JSON.stringify(await evaluate(page, `[
            document.getElementById('step-sentence').textContent.startsWith('The pass stops: '),
            [...document.querySelectorAll('#step-diagnostics li')].map((e) => e.textContent),
            Number(document.getElementById('step-budget').getAttribute('aria-valuenow')) > 44,
            document.querySelectorAll('#step-frames li.frame').length]`)),
        JSON.stringify([true, [stop], true,
                        (listingSteps(native(program, 'recursion.asm', recursion).listing
                            .toString('utf8'), recursion).steps.pop() || {frames: []}).frames.length]));

  // A runaway is recorded up to the bound the page states.
  await open(page, pageUrl(file, 'test=1&name=runaway.asm', runawaySource()));
  await waitFor(page, `document.getElementById('run') !== null`, 'the page');
  await evaluate(page, `document.getElementById('tab-step').click()`);
  await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
  check('a runaway is recorded up to the bound, which the page states',
        JSON.stringify(await evaluate(page, `[document.getElementById('step-count').textContent,
            document.getElementById('step-note').hidden,
            document.getElementById('step-note').textContent.includes('at most 100,000 steps')]`)),
        JSON.stringify(['Step 1 of 100,000', false, true]));
  // The run goes on, the steps recorded are current: the Step panel is not
  // dimmed as the panes of the last run are.
  await waitFor(page, `document.getElementById('run').textContent === 'Stop'`, 'the Stop button');
  check('during a long run the Step panel is not dimmed as stale',
        JSON.stringify(await evaluate(page, `[document.getElementById('out-pane').classList.contains('stale'),
            getComputedStyle(document.getElementById('panel-step')).opacity]`)),
        JSON.stringify([true, '1']));
  await click(page, await centreOf(page, '#run'));

  // Where a line came from, through every call of its chain: a line of
  // SUBFROM called by DECR called by TIMES.
  await open(page, pageUrl(file, 'test=1&name=library.asm', library));
  await waitForRuns(page, 1);
  const nested = (await evaluate(page, `document.getElementById('aa-yy').textContent`))
                     .split('\n').indexOf('SUB\t\tone');
  await mouse(page, 'mouseMoved', await outputLine(page, nested));
  await waitFor(page, `document.querySelectorAll('.cm-from-body').length >= 1`, 'the body lines');
  check('a line of a nested call tells and marks the body line of each call of its chain',
        await text(page, '#origin'),
        `aa.yy line ${nested + 1} comes from source line 63, through line 3 of TIMES's body ` +
            '(source line 43), through line 1 of DECR\'s body (source line 35), through line 2 ' +
            'of SUBFROM\'s body (source line 29).');

  // A diagnostic raised in an expansion is underlined at the body line it
  // was replayed from, as its message says, and its note at the call.
  const suffixes = extraCases().find((c) => c.name === 'suffixes.asm').source;
  await open(page, pageUrl(file, 'test=1&name=suffixes.asm', suffixes));
  await waitForRuns(page, 1);
  await evaluate(page, `window.m30Playground.select(0, 0)`);
  check('an expansion\'s diagnostic is underlined at its body line and its note at the call',
        JSON.stringify([await texts(page, '.cm-lintRange-error'), await texts(page, '.cm-lintRange-info')]),
        JSON.stringify([['x:'], ['M']]));
}

// ---- One stable view per step

// For every step of the Step mode: what the step is about stands in view
// without scrolling, inside the window and inside the box that scrolls it:
// its source line (the editor), the body line replayed (under the
// sentence), the sentence,
// the frame it pushed, the output line and the table rows it added. Gives
// the problems, at most a few per kind, and how many steps were looked at.
const kStepInView = `(async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const inside = (e) => {
    const r = e.getBoundingClientRect();
    if (r.height === 0) return false;
    if (r.top < -0.5 || r.bottom > innerHeight + 0.5) return false;
    for (let p = e.parentElement; p; p = p.parentElement) {
      const style = getComputedStyle(p);
      if (!/(auto|scroll|hidden)/.test(style.overflowY) || p === document.documentElement) continue;
      const b = p.getBoundingClientRect();
      if (r.top < b.top - 0.5 || r.bottom > b.bottom + 0.5) return false;
    }
    return true;
  };
  const problems = [];
  const seen = {};
  const n = window.m30Playground.stepCount();
  for (let k = 0; k < n; k++) {
    window.m30Playground.showStep(k);
    await frame();
    const wanted = [['the sentence', '#step-sentence'], ['the source line', '.cm-from-origin'],
                    ['the body line', '#step-body-line:not([hidden])'],
                    ['the frame pushed', '#step-frames li.added'],
                    ['the output line added', '#step-output .added'],
                    ['the table row added', '.step-table .step-rows .added']];
    const kind = document.getElementById('step-place').textContent.split(':')[0];
    for (const [what, selector] of wanted) {
      const all = [...document.querySelectorAll(selector)];
      // The editor draws a line once it is in its view: one asked for but
      // not drawn is out of view.
      const asked = (what === 'the body line' && /node/.test(kind) && /depth/.test(
          document.getElementById('step-place').textContent)) || what === 'the source line';
      if (all.length === 0 && !asked) continue;
      if (all.length === 0 || !all.every(inside)) {
        seen[what] = (seen[what] || 0) + 1;
        if (seen[what] <= 3) problems.push('step ' + (k + 1) + ' (' + kind + '): ' + what + ' is out of view');
      }
    }
  }
  for (const [what, times] of Object.entries(seen)) {
    if (times > 3) problems.push(what + ': out of view at ' + times + ' steps in all');
  }
  return {problems, steps: n};
})()`;

async function stableViews(file, dir, report) {
  const sizes = [[1366, 768, false], [390, 844, true]];
  const examples = exampleCases(dir);
  for (const [width, height, mobile] of sizes) {
    const page = await launch(width, height, {mobile});
    try {
      for (const c of examples) {
        await open(page, pageUrl(file, 'test=1&name=' + c.name, c.source));
        await waitForRuns(page, 1);
        await click(page, await centreOf(page, '#step-mode'));
        await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
        const {problems, steps} = await evaluate(page, kStepInView);
        report(`at ${width}x${height} each of the ${steps} steps of ${c.name} shows what it is ` +
               'about without scrolling', problems);
      }
    } catch (e) {
      report(`the stable views at ${width}x${height}`, [String(e.message || e)]);
    } finally {
      await page.close();
    }
  }
}

// ---- Share, and what stays across reloads (the page outside its test hook)

async function sharing(page, file, program, dir, check, report) {
  const source = '; shared \u00e9\n.code\nLOAD a ; loaded\nSTOP\n';
  await open(page, pageUrl(file, 'test=1&warnings=0&name=shared.asm', source));
  await waitForRuns(page, 1);
  await evaluate(page, `document.getElementById('share').click()`);
  const link = await waitFor(page, 'window.m30Playground.lastLink', 'the link');
  check('Share copies the link', await evaluate(page, 'navigator.clipboard.readText()'), link);
  const plain = 'file://' + path.resolve(file);
  check('the link holds the source in its fragment, compressed',
        link.startsWith(plain + '#') && /[#&]z=/.test(link), true);
  check('from disk, Share says the link points at this computer\'s file',
        /points at this page's file on this computer/.test(await text(page, '#share-note')), true);

  await open(page, link);
  await waitForRuns(page, 1);
  const problems = compare(await evaluate(page, kReadPage), native(program, 'shared.asm', source, false));
  const state = await evaluate(page, `[window.m30Playground.text(), document.getElementById('name').value,
      document.getElementById('warnings').checked]`);
  if (JSON.stringify(state) !== JSON.stringify([source, 'shared.asm', false])) {
    problems.push('the page holds ' + JSON.stringify(state));
  }
  check('opening a share link loads its source, name and choices', problems.join('; '), '');

  // A first visit shows the hint; once read, it stays away.
  check('the first visit shows the hint', await evaluate(page, `!document.getElementById('hint').hidden`),
        true);
  await evaluate(page, `document.getElementById('hint-close').click()`);

  // An edit, then a reload: the edited source and the choices come back.
  await typeAtEnd(page, 'WRITE a\n');
  await waitForRuns(page, 2);
  check('an edit takes the source out of the address bar', await evaluate(page, 'location.hash'), '');
  await reload(page);
  await waitForRuns(page, 1);
  check('the source and the choices stay across a reload',
        JSON.stringify(await evaluate(page, `[window.m30Playground.text(),
            document.getElementById('name').value, document.getElementById('warnings').checked,
            document.getElementById('hint').hidden]`)),
        JSON.stringify([source + 'WRITE a\n', 'shared.asm', false, true]));

  // A source of 3.5 MB opened from a file stays across a reload: it is kept
  // once, not with a second copy of itself.
  const bigFiles = fs.mkdtempSync(path.join(os.tmpdir(), 'm30-big-'));
  try {
    const big = '.code\n' + ('; ' + 'a comment line that fills its 79 characters '.repeat(2).slice(0, 76) +
                              '\n').repeat(46000);
    fs.writeFileSync(path.join(bigFiles, 'big.asm'), big);
    // An example first, unedited: opening the file asks nothing.
    await open(page, 'file://' + path.resolve(file) + '?example=count.asm');
    await waitForRuns(page, 1);
    await openFile(page, path.join(bigFiles, 'big.asm'));
    await waitForRuns(page, 2);
    // The page again, as a visit without the example asked for.
    await open(page, 'file://' + path.resolve(file));
    await waitForRuns(page, 1);
    check('a source of 3.5 MB stays across a reload',
          JSON.stringify(await evaluate(page, `[window.m30Playground.text().length,
              document.getElementById('name').value]`)),
          JSON.stringify([big.length, 'big.asm']));
  } finally {
    fs.rmSync(bigFiles, {recursive: true, force: true});
  }

  // A link made in the Step mode opens the Step mode at the same step.
  const library = fs.readFileSync(path.join(dir, 'library.asm'), 'utf8');
  await open(page, pageUrl(file, 'test=1&name=library.asm', library));
  await waitForRuns(page, 1);
  await evaluate(page, `document.getElementById('tab-step').click()`);
  await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
  await evaluate(page, `window.m30Playground.showStep(41); document.getElementById('share').click()`);
  const stepLink = await waitFor(page, 'window.m30Playground.lastLink', 'the link');
  await open(page, stepLink);
  await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
  check('a link made at a step opens the Step mode at that step',
        JSON.stringify([/[#&]step=42&/.test(stepLink), await evaluate(page,
            `[document.getElementById('tab-step').getAttribute('aria-selected'),
              window.m30Playground.step(), window.m30Playground.text() === ${JSON.stringify(library)}]`)]),
        JSON.stringify([true, ['true', 41, true]]));

  // A source too large for a link is not offered as one: the note says so
  // and offers the file; the clipboard keeps what it held.
  await evaluate(page, `navigator.clipboard.writeText('before')`);
  let noise = '';
  for (let i = 0, x = 7; i < 20000; i++) {
    x = (x * 1103515245 + 12345) % 2147483648;
    noise += 'LOAD v' + x.toString(36) + '\n';
  }
  await open(page, pageUrl(file, 'test=1&name=noise.asm', '.code\n' + noise));
  await waitForRuns(page, 1);
  await evaluate(page, `document.getElementById('share').click()`);
  await waitFor(page, `!document.getElementById('share-note').hidden`, 'the note');
  check('a source too large for a link is not copied as one, and the file is offered',
        JSON.stringify(await evaluate(page, `(async () => [/too large for a link/.test(
            document.getElementById('share-note').textContent),
            document.querySelector('#share-note button').textContent,
            window.m30Playground.lastLink, await navigator.clipboard.readText()])()`)),
        JSON.stringify([true, 'Save source', null, 'before']));

  // A short link that would inflate past the bound is not opened, and says so.
  const bomb = require('zlib').deflateRawSync(Buffer.alloc(9 << 20, 0x41)).toString('base64url');
  await open(page, 'file://' + path.resolve(file) + '#name=bomb.asm&z=' + bomb);
  await waitForRuns(page, 1);
  check('a link whose source would inflate past the bound is not opened, and the page says so',
        JSON.stringify(await evaluate(page, `[/larger than the page opens from a link \\(8\\.0 MB\\)/
            .test(document.getElementById('share-note').textContent),
            window.m30Playground.text().length < 1000000]`)),
        JSON.stringify([true, true]));
}

// The status and the Diagnostics pane count every diagnostic the pass
// raised, though the messages kept (an error in an expansion has a note)
// hold fewer.
async function counting(page, file, program, dir, check) {
  let source = 'macro M x\nx:\nmend M\n.code\n';
  for (let i = 0; i < 10000; i++) source += 'M a\n';
  await open(page, pageUrl(file, 'test=1&name=many.asm', source));
  await waitForRuns(page, 1);
  // The program's own count, past the 50 it prints.
  const said = native(program, 'many.asm', source).stderr.toString('utf8');
  const errors = lines(said).filter((l) => / error: /.test(l)).length +
                 Number((/note: (\d+) more errors not shown/.exec(said) || [0, 0])[1]);
  check('the counts are those of every diagnostic raised',
        JSON.stringify(await evaluate(page, `[document.getElementById('status').textContent,
            document.getElementById('diag-count').textContent]`)),
        JSON.stringify([`${errors.toLocaleString('en-US')} diagnostics · exit 1`,
                        `${errors.toLocaleString('en-US')} errors`]));
}

// ---- The panes at the size of a phone and of a tablet

// Each control, scrolled into view, lies within the width and is what a
// pointer at its centre reaches: not cut, not covered. Gives the problems.
const kPageControls = ['#example', '#open', '#save-source', '#download', '#share', '#status', '#manual',
    '#name', '#run', '#step-mode', '#source-pane .cm-editor', '#diag-title', '#warnings',
    '#diagnostics li', '#tab-aa', '#tab-listing', '#tab-step', '#show-blanks', '#copy', '#aa-yy',
    '#keys span:last-child'];
const kStepControls = ['#tab-step', '#step-back', '#step-next', '[data-jump="call"]',
    '[data-jump="diagnostic"]', '#step-slider', '#step-count', '#step-sentence', '#step-budget',
    '#step-frames li', '#step-output', '.step-table.labels'];
const layoutCheck = (controls) => `(async () => {
  const problems = [];
  const width = document.documentElement.clientWidth;
  if (document.documentElement.scrollWidth > width) {
    problems.push('the page is wider than the screen: ' + document.documentElement.scrollWidth);
  }
  const controls = ${JSON.stringify(controls)};
  for (const selector of controls) {
    const e = document.querySelector(selector);
    if (!e) { problems.push(selector + ' is missing'); continue; }
    e.scrollIntoView({block: 'center', inline: 'nearest'});
    await new Promise((r) => requestAnimationFrame(r));
    const r = e.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) { problems.push(selector + ' is not shown'); continue; }
    if (r.left < 0 || r.right > width + 0.5) problems.push(selector + ' is cut: ' + r.left + '..' + r.right);
    const x = Math.min(Math.max(r.left + r.width / 2, 1), width - 1);
    const y = Math.min(Math.max(r.top, 0) + Math.min(r.height / 2, 10), innerHeight - 1);
    const hit = document.elementFromPoint(x, y);
    if (!hit || !(e.contains(hit) || hit.contains(e) || hit.closest('label')?.contains(e))) {
      problems.push(selector + ' is covered by ' + (hit ? hit.tagName + '#' + hit.id + '.' + hit.className : 'nothing'));
    }
  }
  for (const tab of document.querySelectorAll('[role="tab"]')) {
    const lineHeight = parseFloat(getComputedStyle(tab).lineHeight);
    if (tab.getBoundingClientRect().height > 2.2 * lineHeight) problems.push(tab.id + ' wraps');
  }
  window.scrollTo(0, 0);
  return problems;
})()`;

// ---- Contrast: every text shown against what is behind it, and the
// colours of the marks that stand behind text (WCAG 2: 4.5:1).
const kContrastCheck = `(() => {
  const parse = (c) => { const m = c.match(/[\\d.]+/g).map(Number); return [m[0], m[1], m[2], m.length > 3 ? m[3] : 1]; };
  const over = (top, under) => [0, 1, 2].map((i) => top[i] * top[3] + under[i] * (1 - top[3])).concat(1);
  const lum = (c) => { const [r, g, b] = c.slice(0, 3).map((v) => { v /= 255;
      return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
  const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
  function background(e) {
    const layers = [];
    for (let n = e; n; n = n.parentElement) {
      const c = parse(getComputedStyle(n).backgroundColor);
      if (c[3] > 0) layers.push(c);
      if (c[3] >= 1) break;
    }
    let bg = [255, 255, 255, 1];
    for (const c of layers.reverse()) bg = over(c, bg);
    return bg;
  }
  const problems = [];
  let checked = 0;
  const seen = new Set();
  for (const e of document.querySelectorAll('body *')) {
    if (!e.checkVisibility || !e.checkVisibility({checkOpacity: true, checkVisibilityCSS: true})) continue;
    if (e.closest(':disabled, .stale')) continue;
    const own = [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '');
    if (!own) continue;
    const style = getComputedStyle(e);
    const fg = over(parse(style.color), background(e));
    const r = ratio(fg, background(e));
    checked += 1;
    const key = style.color + ' on ' + background(e).join(',');
    if (r < 4.5 && !seen.has(key)) {
      seen.add(key);
      problems.push((e.id ? '#' + e.id : e.tagName.toLowerCase() + '.' + [...e.classList].join('.')) +
                    ' ' + key + ': ' + r.toFixed(2));
    }
  }
  // Text stands on these too: the marked lines, the cursor's line, a selection.
  const root = getComputedStyle(document.documentElement);
  const v = (name) => { const probe = document.createElement('span'); probe.style.color = root.getPropertyValue(name);
      document.body.appendChild(probe); const c = parse(getComputedStyle(probe).color); probe.remove(); return c; };
  const inks = ['--fg', '--tok-keyword', '--tok-meta', '--tok-label', '--tok-macro', '--tok-atom',
                '--tok-number', '--tok-comment'];
  const pairs = [['--gutter-fg', '--gutter'], ['--fg', '--active-line']];
  for (const paper of ['--origin', '--body-line', '--band-selected', '--band-hover', '--active-line', '--selection']) {
    for (const ink of inks) pairs.push([ink, paper]);
  }
  for (const [ink, paper] of pairs) {
    const r = ratio(v(ink), v(paper));
    checked += 1;
    if (r < 4.5) problems.push(ink + ' on ' + paper + ': ' + r.toFixed(2));
  }
  return {problems, checked, background: background(document.body)};
})()`;

// The roles assistive technology needs: table headers as column headers,
// each separator's size.
const kRoles = `[document.querySelectorAll('.step-table .thead [role="columnheader"]').length,
    ...['split-columns', 'split-rows'].map((id) => {
      const e = document.getElementById(id);
      return ['aria-valuenow', 'aria-valuemin', 'aria-valuemax'].every((a) =>
          Number.isFinite(Number(e.getAttribute(a))) && e.getAttribute(a) !== null);
    })]`;

async function layouts(file, dir, report) {
  const library = fs.readFileSync(path.join(dir, 'library.asm'), 'utf8');
  const errors = fs.readFileSync(path.join(dir, 'errors.asm'), 'utf8');
  for (const [width, height] of [[390, 844], [768, 1024]]) {
    const page = await launch(width, height, {mobile: true});
    try {
      for (const [name, source] of [['errors.asm', errors], ['library.asm', library]]) {
        await open(page, pageUrl(file, 'test=1&hint=1&name=' + name, source));
        await waitForRuns(page, 1);
        report(`at ${width}x${height} (${name}) nothing is cut or covered`,
               await evaluate(page, layoutCheck(kPageControls)));
      }
      // Step, a step forward and a jump, each tapped: the page stays put, the
      // sentence in view (the editor scrolls alone to the step's line).
      await evaluate(page, 'window.scrollTo(0, document.documentElement.scrollHeight)');
      await click(page, await centreOf(page, '#step-mode'));
      await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
      const taps = [];
      for (const control of ['#step-next', '#step-next', '[data-jump="call"]', '[data-jump="label"]',
                             '#step-next']) {
        await click(page, await centreOf(page, control));
        await nextFrame(page);
        taps.push(await evaluate(page, `(() => {
          const r = document.getElementById('step-sentence').getBoundingClientRect();
          return [window.scrollY, r.top >= 0 && r.bottom <= innerHeight,
                  document.querySelector('.cm-from-origin') !== null,
                  document.querySelector('.cm-scroller').scrollTop, window.m30Playground.step(),
                  document.querySelector('.cm-line').textContent];
        })()`));
      }
      report(`at ${width}x${height} a tap on Step or a jump leaves the page still, the sentence ` +
             'and the step\'s line in view',
             taps.map((t, i) => [t, i]).filter(([t]) => JSON.stringify(t.slice(0, 3)) !== '[0,true,true]')
                 .map(([t, i]) => `tap ${i + 1}: scrolled to ${t[0]}, sentence in view ${t[1]}, ` +
                                  `line drawn ${t[2]} (${JSON.stringify(t.slice(3))})`));
      await evaluate(page, `window.m30Playground.showStep(102)`);
      report(`at ${width}x${height} the Step mode's controls are neither cut nor covered`,
             await evaluate(page, layoutCheck(kStepControls)));
    } catch (e) {
      report(`at ${width}x${height}`, [String(e.message || e)]);
    } finally {
      await page.close();
    }
  }
  for (const dark of [false, true]) {
    const scheme = dark ? 'dark' : 'light';
    const page = await launch(1366, 900, {dark});
    try {
      await open(page, pageUrl(file, 'test=1&hint=1&name=errors.asm', errors));
      await waitForRuns(page, 1);
      const first = await evaluate(page, kContrastCheck);
      if (!dark) {
        report('the tables\' headers are column headers and each separator tells its size',
               JSON.stringify(await evaluate(page, kRoles)) === '[17,true,true]' ? [] :
                   [JSON.stringify(await evaluate(page, kRoles))]);
      }
      await evaluate(page, `document.getElementById('tab-listing').click()`);
      const listing = await evaluate(page, kContrastCheck);
      await open(page, pageUrl(file, 'test=1&hint=1&name=library.asm', library));
      await waitForRuns(page, 1);
      const shown = await evaluate(page, kContrastCheck);
      // The Step mode at a label placed in a nested call, its rows marked,
      // and at a diagnostic.
      await evaluate(page, `document.getElementById('step-mode').click()`);
      await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
      await evaluate(page, `window.m30Playground.showStep(95)`);
      const step = await evaluate(page, kContrastCheck);
      await open(page, pageUrl(file, 'test=1&hint=1&name=errors.asm', errors));
      await waitForRuns(page, 1);
      await evaluate(page, `document.getElementById('step-mode').click()`);
      await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
      await evaluate(page, `window.m30Playground.showStep(32)`);
      const raised = await evaluate(page, kContrastCheck);
      const problems = [...new Set([...first.problems, ...listing.problems, ...shown.problems,
                                    ...step.problems, ...raised.problems])];
      const [r, g, b] = shown.background;
      const darkPage = r + g + b < 3 * 64;
      if (darkPage !== dark) problems.push(`the page's background is rgb(${r}, ${g}, ${b})`);
      report(`${scheme}: every text at 4.5:1 or more (${first.checked + listing.checked +
             shown.checked + step.checked + raised.checked} checked)`, problems);
    } catch (e) {
      report(`${scheme} colours`, [String(e.message || e)]);
    } finally {
      await page.close();
    }
  }
}

// ---- Main

// The page with the example loaded and a line of aa.yy clicked: its source
// line selected, the lines that line gave marked; or, given a step (from
// 1), the Step mode at that step. A narrow page (panes one above the other)
// is taken whole.
async function screenshot(file, out, example, size, dark, step) {
  const [width, height] = size.split('x').map(Number);
  const page = await launch(width, height, {mobile: width < 900, dark});
  try {
    await open(page, 'file://' + path.resolve(file) + '?example=' + encodeURIComponent(example));
    await waitForRuns(page, 1);
    if (step) {
      await evaluate(page, `document.getElementById('step-mode').click()`);
      await waitFor(page, `Number(document.body.dataset.steps || 0) >= 1`, 'the steps');
      await evaluate(page, `window.m30Playground.showStep(${step - 1})`);
    } else if (width >= 900) {
      await click(page, await outputLine(page, 9));
      await mouse(page, 'mouseMoved', await outputLine(page, 11));
    }
    await evaluate(page, `document.activeElement.blur()`);
    await sleep(300);
    const whole = width < 900 ? await evaluate(page, 'document.documentElement.scrollHeight') : 0;
    // Taken whole, the page's parts below the window are drawn too: aa.yy's
    // blocks are otherwise left out until they are scrolled to.
    if (whole) {
      await evaluate(page, `document.head.insertAdjacentHTML('beforeend',
          '<style>#aa-yy .block { content-visibility: visible; }</style>')`);
      await sleep(100);
    }
    const shot = await page.send('Page.captureScreenshot', whole ? {
      format: 'png', captureBeyondViewport: true, clip: {x: 0, y: 0, width, height: whole, scale: 1},
    } : {format: 'png'});
    fs.writeFileSync(out, Buffer.from(shot.data, 'base64'));
  } finally {
    await page.close();
  }
}

// The time from a 10^4-line source's load to its output shown (beside that
// of a one-line source, the page's own start), and from an edit to the
// output shown again, without the pause after the last key (printed, not
// checked).
const megabytes = (bytes) => (bytes / (1 << 20)).toFixed(1) + ' MB';

// The longest task the page's main thread ran (the Long Tasks API reports
// those of 50 ms or more, from the page's start on) while work() ran and
// the page settled: [what work gave, the longest in ms (0: none of 50 ms),
// how many].
async function longestTask(page, work) {
  await evaluate(page, `(() => {
    window.m30Tasks = window.m30Tasks || [];
    window.m30Tasks.length = 0;
    if (!window.m30TaskObserver) {
      window.m30TaskObserver = new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.m30Tasks.push(e.duration);
      });
      window.m30TaskObserver.observe({type: 'longtask', buffered: true});
    }
  })()`);
  const value = await work();
  await sleep(1500);
  const tasks = await evaluate(page, 'window.m30Tasks.slice()');
  return [value, tasks.length ? Math.max(...tasks) : 0, tasks.length];
}

// The main thread on a long source: the 10^4-line one, and one with two
// lines of 1 MB (each read as 13,000 pieces, each a message), opened, run,
// put in the Step mode and stepped; printed, not checked.
async function measureTasks(file, source) {
  const huge = '.code\n' + 'x: '.repeat(349525) + '\n' + 'y: '.repeat(349525) + '\nSTOP\n';
  const page = await launch(1366, 900);
  try {
    const files = fs.mkdtempSync(path.join(os.tmpdir(), 'm30-measure-'));
    for (const [name, text] of [['large.asm', source], ['two-long-lines.asm', huge]]) {
      // Opened as a file (Open...): a link could not carry 2 MB.
      await open(page, pageUrl(file, 'test=1&name=' + name, '.code\n'));
      await waitForRuns(page, 1);
      fs.writeFileSync(path.join(files, name), text);
      const loaded = await longestTask(page, async () => {
        const t = Date.now();
        await openFile(page, path.join(files, name));
        await waitForRuns(page, 2);
        return Date.now() - t;
      });
      const stepped = await longestTask(page, () => evaluate(page, `(async () => {
        const t = performance.now();
        const loads = Number(document.body.dataset.steps || 0);
        document.getElementById('step-mode').click();
        while (Number(document.body.dataset.steps || 0) <= loads) await new Promise((r) => setTimeout(r, 5));
        for (let k = 0; k < 50; k++) {
          window.m30Playground.showStep(k * 7);
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
        }
        document.getElementById('step-mode').click();
        return performance.now() - t;
      })()`));
      console.log(`${name} (${(text.length / 1e6).toFixed(2)} MB): opened and run in ` +
                  `${loaded[0].toFixed(0)} ms, its longest main-thread task ${loaded[1].toFixed(0)} ms ` +
                  `(${loaded[2]} of 50 ms or more); the Step mode entered, 50 steps shown and left in ` +
                  `${stepped[0].toFixed(0)} ms, the longest task ${stepped[1].toFixed(0)} ms ` +
                  `(${stepped[2]} of 50 ms or more)`);
    }
    fs.rmSync(files, {recursive: true, force: true});
  } finally {
    await page.close();
  }
}

async function measure(file) {
  let source = 'macro INCR v\nLOAD v\nADD one\nSTORE v\nmend INCR\n.code\n';
  for (let i = 0; source.split('\n').length <= 10000; i++) {
    source += i % 3 === 0 ? `INCR v${i}\n` : i % 3 === 1 ? `here${i}:\n` : `LOAD\tw${i}\n`;
  }
  const page = await launch(1366, 900);
  try {
    const times = [];
    for (const [name, text] of [['small.asm', '.code\n'], ['large.asm', source]]) {
      const started = Date.now();
      await open(page, pageUrl(file, 'test=1&name=' + name, text));
      await waitForRuns(page, 1);
      // Shown: the page has drawn a frame since.
      await evaluate(page, 'new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)))');
      times.push([Date.now() - started, await evaluate(page, 'window.m30Playground.lastMs()')]);
    }
    // An edit, typed; the run is asked for at once rather than after the
    // pause that follows the last key.
    await typeAtEnd(page, 'STOP\n');
    const edited = await evaluate(page, `(() => {
      const t = performance.now();
      return window.m30Playground.whenCurrent().then(() => new Promise((resolve) =>
          requestAnimationFrame(() => setTimeout(() =>
              resolve([performance.now() - t, window.m30Playground.lastMs()])))));
    })()`);
    console.log(`a source of ${source.split('\n').length - 1} lines (${source.length} bytes): ` +
                `loaded and shown in ${times[1][0]} ms (a one-line source: ${times[0][0]} ms), the ` +
                `pass ${times[1][1].toFixed(1)} ms of it; an edit run and shown again in ` +
                `${edited[0].toFixed(0)} ms (the pass ${edited[1].toFixed(1)} ms), not counting ` +
                'the pause of 300 ms that follows the last key');
    // The Step mode on the same source: from the press to the first step
    // shown (the steps recorded and the run made again), then a step at a
    // time, the jumps to the ends and across the slider.
    const stepped = await evaluate(page, `(async () => {
      const t = performance.now();
      const loads = Number(document.body.dataset.steps || 0);
      document.getElementById('step-mode').click();
      while (Number(document.body.dataset.steps || 0) <= loads) {
        await new Promise((r) => setTimeout(r, 5));
      }
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
      const entered = performance.now() - t;
      const m = window.m30Playground;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
      // The time of the step's work with its layout (forced at once), and
      // from the step to the next frame drawn.
      const time = async (moves) => {
        const work = [];
        const drawn = [];
        for (const k of moves) {
          const u = performance.now();
          m.showStep(k);
          void document.body.offsetHeight;
          work.push(performance.now() - u);
          await frame();
          drawn.push(performance.now() - u);
        }
        const middle = (t) => t.sort((a, b) => a - b)[t.length >> 1];
        return [middle(work), Math.max(...work), middle(drawn)];
      };
      const n = m.stepCount();
      const forward = await time([...Array(200).keys()].map((i) => 5000 + i));
      const ends = await time([n - 1, 0, n - 1, 0, n >> 1, n - 1, 0]);
      return {entered, n, forward, ends, ms: m.lastStepsMs(), heap: m.lastStepsHeap()};
    })()`);
    const [f, e] = [stepped.forward, stepped.ends].map((t) => t.map((ms) => ms.toFixed(1)));
    console.log(`the Step mode on it: ${stepped.n} steps recorded in ${stepped.ms.toFixed(1)} ms ` +
                `in the engine (its memory then ${megabytes(stepped.heap)}), the first step shown ${stepped.entered.toFixed(0)} ms after the ` +
                `press; a step forward: ${f[0]} ms of work and layout (the slowest of 200: ` +
                `${f[1]} ms), drawn in the frame after it (${f[2]} ms); a jump across all steps: ` +
                `${e[0]} ms (the slowest: ${e[1]} ms), drawn in ${e[2]} ms`);
  } finally {
    await page.close();
  }
  await measureTasks(file, source);
}

async function test(file, program, dir) {
  let passed = 0;
  let failed = 0;
  const report = (name, problems) => {
    if (problems.length === 0) {
      passed += 1;
      console.log('ok   ' + name);
    } else {
      failed += 1;
      console.log('FAIL ' + name);
      for (const p of problems) console.log('     ' + p);
    }
  };
  const check = (name, actual, expected) => {
    report(name, actual === expected ? [] : [`${JSON.stringify(actual)}, expected ` +
                                             JSON.stringify(expected)]);
  };
  const page = await launch(1366, 900);
  // The page's run of the source, in the engine asked for ('worker', or
  // 'page' where no worker is to be made), against the native program's.
  const agrees = async (label, name, source, engine) => {
    try {
      const query = (engine === 'page' ? 'test=1&engine=page' : 'test=1') + '&name=' +
          encodeURIComponent(name);
      await open(page, pageUrl(file, query, source));
      await waitForRuns(page, 1);
      const shown = await evaluate(page, kReadPage);
      const problems = compare(shown, native(program, name, source));
      if (shown.engine !== engine) problems.push(`the pass ran in the ${shown.engine}, not the ${engine}`);
      report(label, problems);
    } catch (e) {
      report(label, [String(e.message || e)]);
    }
  };
  try {
    for (const c of [...exampleCases(dir), ...extraCases()]) await agrees(c.name, c.name, c.source, 'worker');
    // Where no worker can be made, the same engine runs in the page.
    for (const name of ['errors.asm', 'library.asm', 'recursion.asm']) {
      const source = fs.readFileSync(path.join(dir, name), 'utf8');
      await agrees(name + ' without a worker', name, source, 'page');
    }
    for (const part of [interactions, stepping, sharing, counting]) {
      try {
        await part(page, file, program, dir, check, report);
      } catch (e) {
        report(part.name, [String(e.stack || e.message || e)]);
      }
    }
    report('no script errors in the page', page.errors);
  } finally {
    await page.close();
  }
  await layouts(file, dir, report);
  await stableViews(file, dir, report);
  console.log(`browser: ${passed} passed, ${failed} failed`);
  return failed === 0 && passed > 0;
}

async function main() {
  const args = process.argv.slice(2);
  if (args.length >= 3 && args[1] === '--screenshot') {
    await screenshot(args[0], args[2], args[3] || 'library.asm', args[4] || '1366x900',
                     args[5] === 'dark', Number(args[6] || 0));
    return true;
  }
  if (args.length === 3 && args[1] === '--views') {
    let failed = 0;
    await stableViews(args[0], args[2], (name, problems) => {
      console.log((problems.length ? 'FAIL ' : 'ok   ') + name);
      for (const p of problems) console.log('     ' + p);
      failed += problems.length ? 1 : 0;
    });
    return failed === 0;
  }
  if (args.length === 2 && args[1] === '--measure') {
    await measure(args[0]);
    return true;
  }
  if (args.length !== 3) {
    console.error('usage: node browser_test.js PAGE.html NATIVE_MACRO_30 EXAMPLES_DIR\n' +
                  '       node browser_test.js PAGE.html --screenshot OUT.png [EXAMPLE [WxH [dark|light [STEP]]]]\n' +
                  '       node browser_test.js PAGE.html --measure\n' +
                  '       node browser_test.js PAGE.html --views EXAMPLES_DIR');
    return false;
  }
  return test(args[0], path.resolve(args[1]), args[2]);
}

main().then((ok) => process.exit(ok ? 0 : 1), (e) => {
  console.error(e);
  process.exit(1);
});
