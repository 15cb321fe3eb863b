// The playground tested in a real browser: headless Chromium, driven over
// its DevTools pipe (no packages needed), loads the built page from disk and
// each case's source through the page's test hook; what the panes show is
// compared with what the native program gives for the same source
// ("macro_30 -o - NAME": standard output is aa.yy's bytes, standard error
// the diagnostics, and its exit status; "macro_30 -o /dev/null -l - NAME":
// the listing).
//
//   node web/browser_test.js PAGE.html NATIVE_MACRO_30 EXAMPLES_DIR
//   node web/browser_test.js PAGE.html --screenshot OUT.png [EXAMPLE]
'use strict';

const {spawn, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const kWaitMs = 20000;

// ---- Chromium over --remote-debugging-pipe: JSON messages ended by NUL,
// written to its fd 3 and read from its fd 4.

async function launch(width, height) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'm30-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--hide-scrollbars', `--window-size=${width},${height}`, `--user-data-dir=${profile}`,
    '--remote-debugging-pipe',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const chromium = spawn(process.env.CHROMIUM || 'chromium', [...args, 'about:blank'],
                         {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
  let log = '';
  chromium.stderr.on('data', (d) => {
    log = (log + d).slice(-4000);
  });
  const pending = new Map();
  const listeners = new Set();
  let buffer = Buffer.alloc(0);
  let lastId = 0;
  chromium.stdio[4].on('data', (data) => {
    buffer = Buffer.concat([buffer, data]);
    for (let end = buffer.indexOf(0); end !== -1; end = buffer.indexOf(0)) {
      const message = JSON.parse(buffer.subarray(0, end).toString());
      buffer = buffer.subarray(end + 1);
      if (message.id && pending.has(message.id)) {
        pending.get(message.id)(message);
        pending.delete(message.id);
      } else {
        for (const listener of listeners) listener(message);
      }
    }
  });
  const exited = new Promise((resolve) => chromium.on('exit', resolve));

  function send(method, params = {}, sessionId = undefined) {
    const id = ++lastId;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      pending.set(id, (answer) => {
        if (answer.error) {
          reject(new Error(`${method}: ${answer.error.message}`));
        } else {
          resolve(answer.result);
        }
      });
      chromium.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  const target = await send('Target.createTarget', {url: 'about:blank'});
  const {sessionId} = await send('Target.attachToTarget', {targetId: target.targetId, flatten: true});
  await send('Page.enable', {}, sessionId);
  await send('Runtime.enable', {}, sessionId);
  await send('Emulation.setDeviceMetricsOverride',
             {width, height, deviceScaleFactor: 1, mobile: false}, sessionId);
  const errors = [];
  listeners.add((m) => {
    if (m.method === 'Runtime.exceptionThrown') {
      errors.push(m.params.exceptionDetails.exception?.description ||
                  m.params.exceptionDetails.text);
    }
  });

  return {
    send: (method, params) => send(method, params, sessionId),
    browser: (method, params) => send(method, params),
    listeners,
    errors,
    async close() {
      try {
        await send('Browser.close');
      } catch (e) {
        chromium.kill();
      }
      await exited;
      fs.rmSync(profile, {recursive: true, force: true});
    },
    log: () => log,
  };
}

// Evaluates an expression in the page (awaiting a promise) and gives its value.
async function evaluate(page, expression) {
  const answer = await page.send('Runtime.evaluate',
                                 {expression, awaitPromise: true, returnByValue: true});
  if (answer.exceptionDetails) {
    throw new Error(answer.exceptionDetails.exception?.description ||
                    answer.exceptionDetails.text);
  }
  return answer.result.value;
}

async function waitFor(page, expression, what) {
  const end = Date.now() + kWaitMs;
  for (;;) {
    const value = await evaluate(page, expression);
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

async function open(page, url) {
  let loaded;
  const load = new Promise((resolve) => {
    loaded = (m) => {
      if (m.method === 'Page.loadEventFired') resolve();
    };
    page.listeners.add(loaded);
  });
  await page.send('Page.navigate', {url});
  await Promise.race([load, new Promise((resolve) => setTimeout(resolve, kWaitMs))]);
  page.listeners.delete(loaded);
  await waitFor(page, 'document.readyState === "complete" && window.m30Playground !== undefined',
                'the page');
}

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

// ---- The native program on the same source

function native(program, name, source) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'm30-native-'));
  try {
    fs.writeFileSync(path.join(dir, name), source);
    const run = spawnSync(program, ['-o', '-', name], {cwd: dir});
    if (run.error) throw run.error;
    const listing = spawnSync(program, ['-o', '/dev/null', '-l', '-', name], {cwd: dir});
    if (listing.error) throw listing.error;
    return {stdout: run.stdout, stderr: run.stderr.toString('utf8'), status: run.status,
            listing: listing.stdout.toString('utf8')};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// ---- The cases

// Sources beside the examples: a warning of each kind, a diagnostic raised
// in an expansion (with its note), a line cut by the 79-character read
// (whose later lines the messages number differently from the editor), a
// stray "mend" (a fatal stop after a diagnostic), and text beyond ASCII.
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

// The differences between what the page shows and what the native program
// gives, as a list of problems (empty when they agree).
function compare(shown, expected) {
  const problems = [];
  const nativeText = expected.stdout.toString('latin1');
  const wantAa = expected.status === 0 ? Buffer.from(nativeText.replace(/\r\n/g, '\n'), 'latin1')
                                              .toString('utf8')
                                       : '';
  if (shown.aa !== wantAa) {
    problems.push(`aa.yy pane ${JSON.stringify(shown.aa)}, native ${JSON.stringify(wantAa)}`);
  }
  const wantDownload = expected.status === 0 ? expected.stdout.toString('base64') : null;
  if (shown.download !== wantDownload) {
    problems.push(`download ${shown.download}, native ${wantDownload}`);
  }
  const wantMessages = lines(expected.stderr);
  if (JSON.stringify(shown.messages) !== JSON.stringify(wantMessages)) {
    problems.push(`diagnostics ${JSON.stringify(shown.messages)}, native standard error ` +
                  JSON.stringify(wantMessages));
  }
  if (shown.listing !== expected.listing) {
    problems.push(`listing pane ${JSON.stringify(shown.listing)}, native -l - ` +
                  JSON.stringify(expected.listing));
  }
  if (!shown.status.endsWith('exit ' + expected.status)) {
    problems.push(`status "${shown.status}", native exit status ${expected.status}`);
  }
  if (expected.status === 2) {
    const stop = wantMessages[wantMessages.length - 1];
    if (!shown.note.includes(stop)) problems.push(`the stop's message is not shown: "${shown.note}"`);
  }
  return problems;
}

// ---- The interactions: a click on a diagnostic, keys, typing, the download

async function selection(page) {
  return evaluate(page, `(() => { const e = document.getElementById('editor');
      return e.value.slice(e.selectionStart, e.selectionEnd); })()`);
}

async function pressKey(page, key, code, keyCode, modifiers = 0) {
  for (const type of ['rawKeyDown', 'keyUp']) {
    await page.send('Input.dispatchKeyEvent',
                    {type, key, code, windowsVirtualKeyCode: keyCode, modifiers});
  }
}

async function interactions(page, file, program, dir, check) {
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

  // After a cut line the pass's line numbers run ahead of the editor's: the
  // click still lands on the line the message means.
  const cutSource = extraCases().find((c) => c.name === 'cut.asm').source;
  await open(page, pageUrl(file, 'test=1&name=cut.asm', cutSource));
  await waitForRuns(page, 1);
  const texts = await evaluate(
      page, `[...document.querySelectorAll('#diagnostics button.goto')].map((b) => b.textContent)`);
  const last = texts.length - 1;
  await evaluate(page, `document.querySelectorAll('#diagnostics button.goto')[${last}].click()`);
  check('a click after a cut line selects the right line', await selection(page), 'done:');
  check('the message tells the editor\'s line', /\(editor line 4\)$/.test(texts[last]), true);

  // Typing runs the new source after a pause.
  await open(page, pageUrl(file, 'test=1&name=typed.asm', '.code\n'));
  await waitForRuns(page, 1);
  await evaluate(page, `(() => { const e = document.getElementById('editor'); e.focus();
      e.setSelectionRange(e.value.length, e.value.length); })()`);
  const typed = 'LOAD\tx\nSTOP ; halt\n';
  await page.send('Input.insertText', {text: typed});
  await waitForRuns(page, 2);
  const shown = await evaluate(page, kReadPage);
  const problems = compare(shown, native(program, 'typed.asm', '.code\n' + typed));
  check('typing runs the source again', problems.join('; '), '');
  // Tab types a tab character in the editor.
  await pressKey(page, 'Tab', 'Tab', 9);
  check('Tab types a tab', await evaluate(page, `document.getElementById('editor').value.endsWith('\\t')`),
        true);

  // Open... reads a file from disk; its carriage returns, even a lone one,
  // are dropped as the pass drops them.
  const files = fs.mkdtempSync(path.join(os.tmpdir(), 'm30-open-'));
  try {
    const crlf = '.code\r\nLOAD\ta\r\nLO\rAD b\r\ndone:\r\ndone:\r\n';
    fs.writeFileSync(path.join(files, 'crlf.asm'), crlf, 'latin1');
    await open(page, pageUrl(file, 'test=1&name=before.asm', '.code\n'));
    await waitForRuns(page, 1);
    const {root} = await page.send('DOM.getDocument', {});
    const {nodeId} = await page.send('DOM.querySelector', {nodeId: root.nodeId, selector: '#open-file'});
    await page.send('DOM.setFileInputFiles', {nodeId, files: [path.join(files, 'crlf.asm')]});
    await waitForRuns(page, 2);
    check('Open... runs the file as the program does',
          compare(await evaluate(page, kReadPage), native(program, 'crlf.asm', crlf)).join('; '), '');
  } finally {
    fs.rmSync(files, {recursive: true, force: true});
  }

  // A run that goes on for long (here towards the bound of 2^28 replayed
  // lines) can be stopped; the page then runs the next source as before.
  let runaway = '';
  for (let level = 1, callee = 'E'; level <= 15; callee = 'M' + level, level++) {
    runaway += `macro M${level}\n` + `${callee}\n`.repeat(4) + `mend M${level}\n`;
  }
  runaway = 'macro E\nmend E\n' + runaway + '.code\nM15\n';
  await open(page, pageUrl(file, 'test=1&name=runaway.asm', runaway));
  await waitFor(page, `!document.getElementById('stop').hidden`, 'the Stop button');
  await evaluate(page, `document.getElementById('stop').click()`);
  check('Stop ends a long run', await evaluate(page, `document.getElementById('status').textContent`),
        'Stopped');
  await evaluate(page, `(() => { const e = document.getElementById('editor'); e.focus(); e.select(); })()`);
  await page.send('Input.insertText', {text: '.code\nLOAD a\n'});
  await waitForRuns(page, 1);
  check('after a stop the next source runs',
        compare(await evaluate(page, kReadPage), native(program, 'runaway.asm', '.code\nLOAD a\n'))
            .join('; '),
        '');

  // The download button saves aa.yy's bytes as the native program writes them.
  const count = fs.readFileSync(path.join(dir, 'count.asm'), 'utf8');
  await open(page, pageUrl(file, 'test=1&name=count.asm', count));
  await waitForRuns(page, 1);
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'm30-downloads-'));
  try {
    await page.browser('Browser.setDownloadBehavior',
                       {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
    const done = new Promise((resolve) => {
      page.listeners.add((m) => {
        if (m.method === 'Browser.downloadProgress' && m.params.state !== 'inProgress') resolve(m);
      });
    });
    await evaluate(page, `document.getElementById('download').click()`);
    const event = await Promise.race([done, new Promise((r) => setTimeout(() => r(null), kWaitMs))]);
    const saved = path.join(downloads, 'aa.yy');
    const bytes = event && fs.existsSync(saved) ? fs.readFileSync(saved).toString('base64') : null;
    check('the download button saves aa.yy with CRLF line ends', bytes,
          native(program, 'count.asm', count).stdout.toString('base64'));
  } finally {
    fs.rmSync(downloads, {recursive: true, force: true});
  }
}

// ---- Main

async function screenshot(file, out, example) {
  const page = await launch(1366, 900);
  try {
    await open(page, 'file://' + path.resolve(file) + '?example=' + encodeURIComponent(example));
    await waitForRuns(page, 1);
    await evaluate(page, `document.activeElement.blur()`);
    const shot = await page.send('Page.captureScreenshot', {format: 'png'});
    fs.writeFileSync(out, Buffer.from(shot.data, 'base64'));
  } finally {
    await page.close();
  }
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
    const check = (name, actual, expected) => {
      report(name, actual === expected ? [] : [`${JSON.stringify(actual)}, expected ` +
                                               JSON.stringify(expected)]);
    };
    try {
      await interactions(page, file, program, dir, check);
    } catch (e) {
      report('interactions', [String(e.message || e)]);
    }
    report('no script errors in the page', page.errors);
  } finally {
    await page.close();
  }
  console.log(`browser: ${passed} passed, ${failed} failed`);
  return failed === 0 && passed > 0;
}

async function main() {
  const args = process.argv.slice(2);
  if (args.length >= 3 && args[1] === '--screenshot') {
    await screenshot(args[0], args[2], args[3] || 'library.asm');
    return true;
  }
  if (args.length !== 3) {
    console.error('usage: node browser_test.js PAGE.html NATIVE_MACRO_30 EXAMPLES_DIR\n' +
                  '       node browser_test.js PAGE.html --screenshot OUT.png [EXAMPLE]');
    return false;
  }
  return test(args[0], path.resolve(args[1]), args[2]);
}

main().then((ok) => process.exit(ok ? 0 : 1), (e) => {
  console.error(e);
  process.exit(1);
});
