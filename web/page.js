// The playground page: the editor, the engine that runs the pass on it (see
// engine.js), and the panes that show what the pass gave. Nothing of the
// pass is done here: the page only shows what the module returns.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  // "macro_30 VERSION playground", as assemble.js made it.
  const pageTitle = document.title;
  const editor = $('editor');
  const gutter = $('gutter');
  const nameInput = $('name');
  const warningsBox = $('warnings');
  const blanksBox = $('show-blanks');
  const statusBox = $('status');
  const messageList = $('diagnostics');
  const exampleSelect = $('example');

  const query = new URLSearchParams(location.search);
  // The test hook: ?test=1&name=NAME&warnings=0#BASE64 runs the source in the
  // hash (UTF-8, base64) and leaves the stored state alone.
  const testing = query.has('test');
  // ?engine=page runs the pass in the page itself, as where no worker can be
  // made (for the tests of that path).
  const workerAllowed = query.get('engine') !== 'page';
  const examples = JSON.parse($('examples').textContent);

  const kDebounceMs = 300;
  const kSlowMs = 1000;  // a run this long shows Stop; a newer edit then restarts the engine
  const kMarkedBytes = 512 * 1024;  // larger texts are shown without their tab marks
  const kStoreKey = 'macro_30 playground';
  // A worker whose memory grew past this for a run that wrote no aa.yy (so
  // there is nothing to download) is replaced, to give the memory back.
  const kHeapKeptBytes = 256 * 1024 * 1024;

  // ---- The engine: a worker made from the module and engine.js, or the
  // same in the page where a worker cannot be made.

  let engine = null;     // {send(request), stop(), worker}
  let engineUrl = null;  // the worker's script, made once
  let inPage = null;     // the engine in the page, once loaded
  let inPageReady = false;
  let engineReady = false;   // the current engine's module has started
  let engineHasRun = false;  // the current engine holds the run last shown
  let inflight = null;   // the run request being worked on
  let queued = null;     // the newest run request, waiting for it
  let debounce = 0;
  let slowTimer = 0;
  let nextId = 1;
  let lastResult = null;
  let lastRequest = null;
  let runs = 0;
  const crlfWaiters = new Map();
  let idleWaiters = [];

  function startEngine() {
    if (inPage === null && workerAllowed && typeof Worker === 'function') {
      try {
        if (engineUrl === null) {
          engineUrl = URL.createObjectURL(new Blob([
            $('m30-module').textContent, '\n', $('m30-engine').textContent, '\n',
            'const submit = m30Engine((m, t) => postMessage(m, t || []));\n',
            'onmessage = (e) => submit(e.data);\n',
          ], {type: 'text/javascript'}));
        }
        const worker = new Worker(engineUrl);
        let ready = false;
        worker.onmessage = (e) => {
          if (e.data.type === 'ready') ready = true;
          answer(e.data);
        };
        worker.onerror = (e) => {
          e.preventDefault();
          if (!ready) {
            // The browser refused the worker: run in the page instead.
            worker.terminate();
            startInPage();
            resend();
          }
        };
        engine = {send: (r) => worker.postMessage(r), stop: () => worker.terminate(), worker: true};
        return;
      } catch (e) {
        // fall through to the page
      }
    }
    startInPage();
  }

  function startInPage() {
    if (inPage === null) {
      for (const id of ['m30-module', 'm30-engine']) {
        const script = document.createElement('script');
        script.textContent = $(id).textContent;
        document.head.appendChild(script);
      }
      // eslint-disable-next-line no-undef
      inPage = m30Engine((m) => setTimeout(() => {
        if (m.type === 'ready') inPageReady = true;
        answer(m);
      }));
    }
    engine = {send: inPage, stop: () => {}, worker: false};
    engineReady = inPageReady;
  }

  // Sends the run in progress again, to a new engine.
  function resend() {
    if (inflight) engine.send(plain(inflight));
  }

  function plain(request) {
    return {type: request.type, id: request.id, source: request.source, name: request.name,
            warnings: request.warnings};
  }

  function restartEngine() {
    engine.stop();
    engineReady = false;
    engineHasRun = false;
    for (const resolve of crlfWaiters.values()) resolve(null);
    crlfWaiters.clear();
    inflight = null;
    startEngine();
  }

  let explanations = [];  // what macro_30 --explain N prints, by N

  function answer(message) {
    switch (message.type) {
      case 'ready':
        engineReady = true;
        explanations = message.explanations || [];
        if (lastResult) showMessages(lastResult, lastRequest.name);
        break;
      case 'result':
        if (inflight && message.id === inflight.id) {
          const request = inflight;
          inflight = null;
          engineHasRun = true;
          show(message, request);
          if (engine.worker && message.status !== 0 && message.heapBytes > kHeapKeptBytes) {
            restartEngine();
          }
          next();
        }
        break;
      case 'crlf': {
        const resolve = crlfWaiters.get(message.id);
        crlfWaiters.delete(message.id);
        if (resolve) resolve(message.parts);
        break;
      }
      case 'failed': {
        if (!engineReady && engine.worker) {
          // The module would not start in a worker: try it in the page.
          engine.stop();
          startInPage();
          resend();
          break;
        }
        const request = inflight;
        inflight = null;
        // A module that failed in a run is replaced; one that never started
        // in the page would fail again.
        if (engineReady) restartEngine();
        showFailure(request, message.message);
        next();
        break;
      }
    }
  }

  // ---- Runs

  function scheduleRun() {
    clearTimeout(debounce);
    debounce = setTimeout(runNow, kDebounceMs);
  }

  function runNow() {
    clearTimeout(debounce);
    debounce = 0;
    const request = {
      type: 'run', id: nextId++, source: editor.value, name: sourceName(),
      warnings: warningsBox.checked,
    };
    saveState();
    if (inflight) {
      queued = request;
      // A long run is given up for the newer source.
      if (performance.now() - inflight.started > kSlowMs) {
        restartEngine();
        next();
      }
      return;
    }
    dispatch(request);
  }

  function dispatch(request) {
    inflight = request;
    request.started = performance.now();
    engine.send(plain(request));
    clearTimeout(slowTimer);
    slowTimer = setTimeout(() => setRunning(true), kSlowMs);
  }

  // After a run: the queued one, or the waiters for an idle engine.
  function next() {
    clearTimeout(slowTimer);
    setRunning(false);
    if (queued) {
      const request = queued;
      queued = null;
      dispatch(request);
      return;
    }
    if (!inflight && !debounce) {
      const waiters = idleWaiters;
      idleWaiters = [];
      for (const resolve of waiters) resolve();
    }
  }

  // Resolves once the source as it stands has been run and shown.
  function whenCurrent() {
    const latest = queued || inflight || lastRequest;
    if (debounce || !latest || !engineHasRun || latest.source !== editor.value ||
        latest.name !== sourceName() || latest.warnings !== warningsBox.checked) {
      runNow();
    }
    if (!inflight && !queued && !debounce) return Promise.resolve();
    return new Promise((resolve) => idleWaiters.push(resolve));
  }

  function setRunning(on) {
    $('running').hidden = !on;
    $('stop').hidden = !on || !engine.worker;
  }

  function stopRun() {
    if (!inflight) return;
    const seconds = ((performance.now() - inflight.started) / 1000).toFixed(1);
    queued = null;
    restartEngine();
    next();
    setStatus('stopped', 'Stopped');
    setNote($('aa-note'), 'info', `The run was stopped after ${seconds} s. Edit the source, or ` +
                                      'press Ctrl+Enter, to run it again.');
  }

  // The bytes of aa.yy for the source as it stands, as macro_30 writes them
  // (CRLF line ends); null when it writes no aa.yy.
  async function aaYyParts() {
    await whenCurrent();
    if (!lastResult || lastResult.status !== 0) return null;
    const id = nextId++;
    const parts = await new Promise((resolve) => {
      crlfWaiters.set(id, resolve);
      engine.send({type: 'crlf', id});
    });
    return parts;
  }

  // ---- Showing a result

  function show(result, request) {
    lastResult = result;
    lastRequest = request;
    runs += 1;
    showStatus(result);
    showAaYy(result);
    showMessages(result, request.name);
    showListing(result);
    updateGutter();
    $('download').disabled = result.status !== 0;
    document.body.dataset.runs = String(runs);
  }

  function showFailure(request, why) {
    lastResult = null;
    setStatus('fatal', 'Engine failure');
    $('aa-yy').textContent = '';
    setNote($('aa-note'), 'fatal', 'The page could not finish this run (' + why + '). A source ' +
                                       'this large may need macro_30 itself.');
    $('download').disabled = true;
    if (request) document.body.dataset.runs = String(++runs);
  }

  function setStatus(kind, text) {
    statusBox.className = 'status ' + kind;
    statusBox.textContent = text;
  }

  function plural(n, one, many) {
    return n + ' ' + (n === 1 ? one : many);
  }

  function countKinds(result) {
    const counts = {error: 0, warning: 0, note: 0, fatal: 0};
    for (const m of result.messages) counts[m.kind] += 1;
    return counts;
  }

  function showStatus(result) {
    const counts = countKinds(result);
    const lines = result.status === 0 ? lineCount(result.text) : 0;
    if (result.status === 0) {
      setStatus('ok', `aa.yy: ${plural(lines, 'line', 'lines')} · exit 0`);
    } else if (result.status === 1) {
      setStatus('diagnostics', `${plural(counts.error, 'diagnostic', 'diagnostics')} · exit 1`);
    } else {
      setStatus('fatal', 'Fatal stop · exit 2');
    }
    statusBox.title = result.status === 0 ? 'aa.yy is written' : 'No aa.yy is written';
  }

  function lineCount(text) {
    let n = 0;
    for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) n += 1;
    return n;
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

  // The text in the pane, its tabs and leading blank in spans that
  // "Show tabs and blanks" marks; the spans hold the characters themselves,
  // so the pane's text is the text.
  function fillText(pre, text) {
    if (text.length > kMarkedBytes) {
      pre.textContent = text;
      return;
    }
    let html = escapeHtml(text).replace(/\t/g, '<span class="tab">\t</span>');
    if (html.startsWith(' ')) html = '<span class="sp"> </span>' + html.slice(1);
    pre.innerHTML = html;
  }

  function megabytes(bytes) {
    return (bytes / (1024 * 1024)).toFixed(1) + ' MB';
  }

  function showAaYy(result) {
    const pre = $('aa-yy');
    const note = $('aa-note');
    if (result.status === 0) {
      fillText(pre, result.text);
      if (result.textCut) {
        setNote(note, 'info', `Showing the first ${megabytes(result.text.length)} of ` +
                                  `${megabytes(result.textBytes)}; Download aa.yy saves all of it.`);
      } else {
        note.hidden = true;
      }
    } else if (result.status === 1) {
      pre.textContent = '';
      const n = countKinds(result).error;
      setNote(note, 'diagnostics',
              `No aa.yy: the source has ${plural(n, 'diagnostic', 'diagnostics')}, and macro_30 ` +
                  'writes aa.yy only for a source without any. The listing shows what each ' +
                  'line became all the same.',
              0, {label: 'Show the listing', run: () => selectTab(tabs[1], true)});
    } else {
      pre.textContent = '';
      const stop = result.messages[result.messages.length - 1];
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

  // A finder of the editor's line (from 1) that holds an offset, for the
  // text as it stands: its line feeds are found once, then each line is a
  // binary search, so a long list of messages costs no walk of the text each.
  function editorLines() {
    const text = editor.value;
    const feeds = [];
    for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) feeds.push(at);
    return (offset) => {
      let low = 0;
      let high = feeds.length;
      while (low < high) {  // the count of line feeds before offset
        const mid = (low + high) >> 1;
        if (feeds[mid] < offset) {
          low = mid + 1;
        } else {
          high = mid;
        }
      }
      return low + 1;
    };
  }

  // Where the pass's line stands in the editor: [from, to), its line end left
  // out; null when the run read no such line.
  function placeOfLine(line) {
    if (!lastResult || !line) return null;
    const starts = lastResult.lineStarts;
    if (line < 1 || line >= starts.length) return null;
    const text = editor.value;
    const from = Math.min(starts[line - 1], text.length);
    let to = Math.min(starts[line], text.length);
    while (to > from && (text[to - 1] === '\n' || text[to - 1] === '\r')) to -= 1;
    return {from, to};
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
      const li = document.createElement('li');
      li.className = 'none';
      li.textContent = 'No diagnostics and no warnings.';
      messageList.appendChild(li);
      return;
    }
    const editorLineOf = editorLines();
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
        const editorLine = editorLineOf(place.from);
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
      const li = document.createElement('li');
      li.className = 'none';
      li.textContent = `… and ${result.messagesLeftOut} more; the page shows the first ` +
                       `${result.messages.length - (counts.fatal ? 1 : 0)}.`;
      messageList.appendChild(li);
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

  // The message's line, its location and kind set apart for the eye.
  function appendMessageText(span, m, name) {
    let at = 0;
    const text = m.text;
    if (text.startsWith(name + ':')) {
      at = name.length + 1;
      if (m.line) at += String(m.line).length + 1;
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

  // ---- The editor and its line numbers

  let gutterLines = -1;
  let gutterMarks = '';

  // Line numbers, with the lines that messages name marked (worst first).
  function updateGutter() {
    const lines = lineCount(editor.value) + 1;
    const marks = new Map();
    if (lastResult) {
      const editorLineOf = editorLines();
      const rank = {note: 1, warning: 2, error: 3, fatal: 3};
      for (const m of lastResult.messages) {
        if (m.kind === 'note') continue;
        const place = placeOfLine(m.line);
        if (!place) continue;
        const line = editorLineOf(place.from);
        const kind = m.kind === 'warning' ? 'warning' : 'error';
        if (!marks.has(line) || rank[kind] > rank[marks.get(line)]) marks.set(line, kind);
      }
    }
    const key = [...marks].join(';');
    if (lines === gutterLines && key === gutterMarks) return;
    gutterLines = lines;
    gutterMarks = key;
    const out = [];
    for (let i = 1; i <= lines; i++) {
      const kind = marks.get(i);
      out.push(kind ? `<span class="${kind}">${i}</span>` : String(i));
    }
    gutter.innerHTML = out.join('\n') + '\n\n';
    gutter.scrollTop = editor.scrollTop;
  }

  let charWidth = 0;
  function measureChar() {
    if (!charWidth) {
      const context = document.createElement('canvas').getContext('2d');
      const style = getComputedStyle(editor);
      context.font = `${style.fontSize} ${style.fontFamily}`;
      charWidth = context.measureText('0000000000').width / 10 || 8;
    }
    return charWidth;
  }

  // Selects [from, to) in the editor and scrolls it into view.
  function selectInEditor(from, to) {
    editor.focus({preventScroll: true});
    editor.setSelectionRange(from, to);
    const text = editor.value;
    const style = getComputedStyle(editor);
    const lineHeight = parseFloat(style.lineHeight) || 20;
    const y = (editorLines()(from) - 1) * lineHeight;
    if (y < editor.scrollTop || y > editor.scrollTop + editor.clientHeight - 2 * lineHeight) {
      editor.scrollTop = Math.max(0, y - editor.clientHeight / 3);
    }
    const column = from - (text.lastIndexOf('\n', from - 1) + 1);
    const x = column * measureChar();
    if (x < editor.scrollLeft || x > editor.scrollLeft + editor.clientWidth - 80) {
      editor.scrollLeft = Math.max(0, x - 80);
    }
    gutter.scrollTop = editor.scrollTop;
    showCursor();
  }

  function goToLine(line) {
    const place = placeOfLine(line);
    if (place) selectInEditor(place.from, place.to);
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

  function showCursor() {
    const at = editor.selectionStart;
    const text = editor.value;
    const lineStart = text.lastIndexOf('\n', at - 1) + 1;
    $('cursor').textContent = `Ln ${editorLines()(at)}, Col ${at - lineStart + 1}`;
  }

  // Tab types a tab; after Esc it moves the focus on, as it would anywhere.
  let tabMovesOn = false;
  editor.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      tabMovesOn = true;
      return;
    }
    if (e.key === 'Tab' && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey && !tabMovesOn) {
      e.preventDefault();
      // Typed as by the keyboard, so that undo takes it back.
      if (!document.execCommand('insertText', false, '\t')) {
        editor.setRangeText('\t', editor.selectionStart, editor.selectionEnd, 'end');
        editor.dispatchEvent(new Event('input'));
      }
      return;
    }
    tabMovesOn = false;
  });
  editor.addEventListener('blur', () => {
    tabMovesOn = false;
  });
  editor.addEventListener('input', () => {
    updateGutter();
    showCursor();
    scheduleRun();
  });
  editor.addEventListener('scroll', () => {
    gutter.scrollTop = editor.scrollTop;
  });
  for (const event of ['keyup', 'click', 'select', 'focus']) editor.addEventListener(event, showCursor);

  // ---- Sources: the examples, files, the stored one

  let pristine = null;  // the text as loaded, to ask before it is replaced once edited

  function loadSource(text, name, example) {
    editor.value = text;
    nameInput.value = name;
    pristine = text;
    exampleSelect.value = examples.some((e) => e.name === example) ? example : '';
    editor.scrollTop = 0;
    editor.scrollLeft = 0;
    editor.setSelectionRange(0, 0);
    currentMessage = -1;
    document.title = name + ' · ' + pageTitle;
    updateGutter();
    showCursor();
    runNow();
  }

  function edited() {
    return pristine !== null && editor.value !== pristine && editor.value.trim() !== '';
  }

  function sourceName() {
    return nameInput.value.trim() || 'playground.asm';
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
    loadSource(example.text, example.name, example.name);
    editor.focus();
  });

  function openFile(file) {
    const reader = new FileReader();
    // The pass drops every carriage return wherever it stands, and the
    // editor would turn a lone one into a line end: they go before it.
    reader.onload = () => loadSource(String(reader.result).replace(/\r/g, ''), file.name, '');
    reader.readAsText(file);
  }
  $('open').addEventListener('click', () => $('open-file').click());
  $('open-file').addEventListener('change', (e) => {
    const file = e.target.files[0];
    if (file && (!edited() || confirm('Replace the source in the editor with ' + file.name + '?'))) {
      openFile(file);
    }
    e.target.value = '';
  });
  editor.addEventListener('dragover', (e) => e.preventDefault());
  editor.addEventListener('drop', (e) => {
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (file) {
      e.preventDefault();
      openFile(file);
    }
  });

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
    if (parts) saveBlob(parts, 'aa.yy');
  }

  function saveSource() {
    saveBlob([editor.value], sourceName());
    pristine = editor.value;
  }

  $('download').addEventListener('click', downloadAaYy);
  $('save-source').addEventListener('click', saveSource);
  $('stop').addEventListener('click', stopRun);
  nameInput.addEventListener('input', () => {
    document.title = sourceName() + ' · ' + pageTitle;
    scheduleRun();
  });
  warningsBox.addEventListener('change', runNow);
  blanksBox.addEventListener('change', () => {
    for (const id of ['aa-yy', 'listing']) $(id).classList.toggle('blanks', blanksBox.checked);
    saveState();
  });

  // ---- The output tabs

  const tabs = [$('tab-aa'), $('tab-listing')];
  function selectTab(tab, focus) {
    for (const t of tabs) {
      const selected = t === tab;
      t.setAttribute('aria-selected', String(selected));
      t.tabIndex = selected ? 0 : -1;
      $(t.getAttribute('aria-controls')).hidden = !selected;
    }
    // The marks are those of aa.yy; the listing has no tabs.
    $('show-blanks-label').hidden = tab !== tabs[0];
    if (focus) tab.focus();
  }

  function setWide(on) {
    document.body.classList.toggle('wide', on);
    $('wide').setAttribute('aria-pressed', String(on));
  }
  $('wide').addEventListener('click', () => {
    setWide(!document.body.classList.contains('wide'));
    saveState();
  });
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

  // ---- Keys for the whole page

  document.addEventListener('keydown', (e) => {
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && e.key === 'Enter') {
      e.preventDefault();
      runNow();
    } else if (e.key === 'F8') {
      e.preventDefault();
      stepMessage(e.shiftKey ? -1 : 1);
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

  function saveState() {
    if (testing) return;
    try {
      localStorage.setItem(kStoreKey, JSON.stringify({
        source: editor.value, name: nameInput.value, example: exampleSelect.value,
        pristine, warnings: warningsBox.checked, blanks: blanksBox.checked,
        wide: document.body.classList.contains('wide'),
      }));
    } catch (e) {
      // no storage (a private window): nothing is kept
    }
  }

  function storedState() {
    try {
      return JSON.parse(localStorage.getItem(kStoreKey) || 'null');
    } catch (e) {
      return null;
    }
  }

  function decodeBase64(text) {
    const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    return new TextDecoder().decode(bytes);
  }

  // ---- Start

  window.m30Playground = {
    // The bytes the download saves, for the tests: a Uint8Array or null.
    aaYyBytes: async () => {
      const parts = await aaYyParts();
      return parts && new Uint8Array(await new Blob(parts).arrayBuffer());
    },
    runs: () => runs,
    // Where the pass runs: 'worker', or 'page' where no worker could be made.
    engine: () => (engine.worker ? 'worker' : 'page'),
    whenCurrent,
  };

  startEngine();
  if (testing) {
    warningsBox.checked = query.get('warnings') !== '0';
    loadSource(decodeBase64(decodeURIComponent(location.hash.slice(1))),
               query.get('name') || 'test.asm', '');
  } else {
    const stored = storedState();
    const wanted = examples.find((e) => e.name === query.get('example'));
    if (stored && typeof stored.source === 'string' && !wanted) {
      warningsBox.checked = stored.warnings !== false;
      blanksBox.checked = stored.blanks !== false;
      setWide(stored.wide === true);
      loadSource(stored.source, stored.name || 'playground.asm', stored.example);
      if (typeof stored.pristine === 'string') pristine = stored.pristine;
    } else {
      const first = wanted || examples.find((e) => e.name === 'library.asm') || examples[0];
      if (first) {
        loadSource(first.text, first.name, first.name);
      } else {
        loadSource('.code\n', 'playground.asm', '');
      }
    }
  }
  for (const id of ['aa-yy', 'listing']) $(id).classList.toggle('blanks', blanksBox.checked);
  editor.focus();
})();
