// The Step mode: the pass over the source one step at a time, as the engine
// recorded it (the steps() of playground_bindings.cc, from the pass's own
// events: see step_recorder.h). Each step says what the pass did and why,
// and shows what stands after it: the parameter stack as frames with the
// budget of its 49 entries, the output so far and the three tables, the rows
// and lines the step added marked. Nothing here works anything out about
// the pass; it only shows step k of the record, and the tables and the
// output grow and shrink a row at a time as k moves, so that a step costs
// the same however long the record is.
'use strict';

// The kinds of step, in the order of StepKind (step_recorder.h).
const kKinds = ['comment', 'plain line', 'program label', 'definition header', 'definition line',
                'source call', 'nested call', 'instruction node', 'label node', 'mend node',
                'stop'];

// What each jump stops at.
const kJumps = {
  call: (s, k) => s.kind[k] === 5 || s.kind[k] === 6,
  mend: (s, k) => s.kind[k] === 9,
  label: (s, k) => s.kind[k] === 2 || s.kind[k] === 8,
  diagnostic: (s, k) => s.kind[k] === 10 || s.diagnostics[k] > (k > 0 ? s.diagnostics[k - 1] : 0),
};

function count(n) {
  return n.toLocaleString('en-US');
}

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// Each row of the output and of the tables is this tall (page.css), so that
// where row i stands is known without asking the browser.
const kRowPx = 20;

// A box that shows the first n rows of a list, drawing only those in view
// (draw(i) makes row i), with rows [from, to) marked as the step's own; the
// marked rows (or, keepEndInView, the last one) are brought into view. It
// grows with the list up to tallest rows, and scrolls past that. A step then
// costs the same however long the list.
function virtualRows(box, draw, keepEndInView, tallest, pointAt = () => -1) {
  const inner = element('div', 'rows');
  box.replaceChildren(inner);
  let n = 0;
  let marked = [0, 0];
  let painted = null;
  let drawnShape = 0;

  function paint() {
    const top = box.scrollTop;
    const height = box.clientHeight || tallest * kRowPx;
    const from = Math.max(0, Math.floor(top / kRowPx) - 4);
    const to = Math.min(n, Math.ceil((top + height) / kRowPx) + 4);
    const part = document.createDocumentFragment();
    for (let i = from; i < to; i++) {
      const row = draw(i);
      row.style.top = i * kRowPx + 'px';
      if (i >= marked[0] && i < marked[1]) row.classList.add('added');
      part.appendChild(row);
    }
    inner.replaceChildren(part);
    painted = [from, to];
  }
  box.addEventListener('scroll', () => {
    const first = Math.floor(box.scrollTop / kRowPx);
    if (!painted || first < painted[0] + 2 || first + box.clientHeight / kRowPx > painted[1] - 2) {
      paint();
    }
  });

  return {
    // shape: anything else the rows drawn depend on.
    show(count, from, to, shape = 0) {
      // Most steps leave a list as it was.
      if (painted && count === n && from === marked[0] && to === marked[1] && shape === drawnShape) {
        return;
      }
      n = count;
      marked = [from, to];
      drawnShape = shape;
      inner.style.height = n * kRowPx + 'px';
      box.style.height = Math.min(Math.max(n, 1), tallest) * kRowPx + 2 + 'px';
      // The rows added, else the row pointed at (pointAt: -1 for none).
      const pointed = pointAt();
      const target = to > from ? from : pointed >= 0 ? pointed : keepEndInView ? n - 1 : -1;
      if (target >= 0) {
        const y = target * kRowPx;
        const rows = Math.max(1, to - from) * kRowPx;
        const height = box.clientHeight;
        if (y < box.scrollTop || y + rows > box.scrollTop + height) {
          box.scrollTop = Math.max(0, y - Math.max(0, (height - rows) / 3));
        }
      }
      paint();
    },
    // The cells of the first n rows, as they are drawn (for the tests).
    texts: () => Array.from({length: n}, (_, i) => {
      const row = draw(i);
      return row.children.length ? [...row.children].map((c) => c.textContent) : row.textContent;
    }),
    marked: () => marked,
    // Brings row i into view, marked for a moment.
    reveal(i) {
      if (i < 0 || i >= n) return;
      box.scrollTop = Math.max(0, i * kRowPx - kRowPx);
      box.scrollIntoView({block: 'nearest'});
      paint();
      const row = [...inner.children].find((r) => r.style.top === i * kRowPx + 'px');
      if (row) row.classList.add('shown');
    },
    // The list's rows changed: the next show draws them again.
    redraw() {
      painted = null;
    },
  };
}

// A row of a table: its cells, each [text, className].
function tableRow(cells) {
  const row = element('div', 'trow');
  row.setAttribute('role', 'row');
  for (const [text, className] of cells) {
    const cell = element('span', className, text);
    cell.setAttribute('role', 'cell');
    if (text.length > 14) cell.title = text;
    row.appendChild(cell);
  }
  return row;
}

// $: the parts of the Step panel (page.html) by id. hooks: {place(line):
// where the pass's source line stands in the editor ({from, to}, or null),
// highlight(ranges, pos): the lines to mark there, and the place to scroll
// into view (-1: none), text(range): the editor's text there}.
export function createStepper($, hooks) {
  let s = null;        // the record (steps() with its texts read)
  let at = -1;         // the step shown, from 0
  let nodeCells = [];  // the cells of each node's row
  let macroCells = [];
  let labelCells = [];

  const slider = $('step-slider');
  let outputLines = [];
  const output = virtualRows($('step-output'), (i) => {
    const line = element('div', 'line', outputLines[i]);
    line.setAttribute('role', 'listitem');
    return line;
  }, true, 10);
  const mnt = virtualRows($('step-mnt'), (i) => tableRow(macroRow(i)), false, 8);
  // The node replayed at the step shown ("you are here"), and the nodes the
  // frames go on at ("next"), by node number.
  let hereNode = 0;
  let nextNodes = new Set();
  const mdt = virtualRows($('step-mdt'), (i) => {
    const c = nodeCells[i];
    const row = tableRow([[String(i + 1), 'num'], [c[0], 'num'], [c[1]], [c[2]], [c[3]], [c[4] || '']]);
    if (i + 1 === hereNode) {
      row.classList.add('here');
      row.dataset.cue = 'here';
    } else if (nextNodes.has(i + 1)) {
      row.classList.add('next');
      row.dataset.cue = 'next';
    }
    return row;
  }, false, 8, () => hereNode - 1);
  const labels = virtualRows($('step-labels'), (i) => {
    const c = labelCells[i];
    return tableRow([[String(i + 1), 'num'], [c[0]], [c[1], 'num'], [c[2]], [c[3] || '']]);
  }, false, 8);

  // A macro's first node shows once the step that recorded it is past.
  function firstNodeCell(i) {
    const first = macroCells[i][2];
    return first !== '-' && Number(first) <= s.nodes[at] ? first : '-';
  }

  function macroRow(i) {
    const c = macroCells[i];
    return [[String(i + 1), 'num'], [c[0]], [c[1], 'num'], [firstNodeCell(i), 'num'], [c[3], 'num'],
            [c[4]]];
  }

  const before = (name, k) => (k > 0 ? s[name][k - 1] : 0);

  function argumentText(id) {
    return id === 0 ? '' : s.argumentTexts[id - 1];
  }

  function macroName(index) {
    const c = macroCells[index - 1];
    return c ? c[0] : '?';
  }

  // The frames after step k, the outermost first: [{frame, resume}].
  function framesAt(k) {
    const all = [];
    let resume = s.resume[k];
    for (let f = s.frame[k]; f >= 0; f = s.frames.parent[f]) {
      all.push({frame: f, resume});
      // The caller goes on at the node after the one that called.
      resume = s.frames.callNode[f] > 0 ? s.frames.callNode[f] + 1 : 0;
    }
    return all.reverse();
  }

  // The names of a macro's formal parameters, by position: the header's
  // "lab=#1 count=#2" as the macro name table gives it.
  function formalNames(index) {
    const c = macroCells[index - 1];
    const names = [];
    for (const part of (c && c[4] ? c[4].split(' ') : [])) {
      const m = /^(.*)=#(\d)$/.exec(part);
      if (m) names[Number(m[2]) - 1] = m[1];
    }
    return names;
  }

  // The 49 entries of the stack as cells, each frame's in a box of its own
  // in the order the frame takes them: the caller's resume node (a call
  // made from a body), the arguments, the count; then the entries free.
  function showCells(frames) {
    const grid = $('step-cells');
    const part = document.createDocumentFragment();
    let used = 0;
    frames.forEach(({frame: f}, level) => {
      const box = element('span', 'cell-frame level' + (level % 4));
      box.title = `${macroName(s.frames.macro[f])}'s frame: ${s.frames.entries[f]} ` +
                  `${s.frames.entries[f] === 1 ? 'entry' : 'entries'}`;
      const cell = (text, kind, title) => {
        const c = element('span', 'cell ' + kind, text);
        c.title = title;
        box.appendChild(c);
        used += 1;
      };
      const from = s.frames.callNode[f];
      if (from > 0) cell('↩' + (from + 1), 'resume', `the caller goes on at node ${from + 1}`);
      const n = s.frames.argumentCount[f];
      for (let i = 0; i < n; i++) {
        const text = argumentText(s.arguments[s.frames.firstArgument[f] + i]);
        cell(text, 'argument', `#${i + 1} = ${text}`);
      }
      cell(String(n), 'count', `the count of its arguments: ${n}`);
      part.appendChild(box);
    });
    for (; used < s.maxEntries; used++) part.appendChild(element('span', 'cell free'));
    grid.replaceChildren(part);
  }

  function showStack(k) {
    const list = $('step-frames');
    list.replaceChildren();
    const frames = framesAt(k);
    showCells(frames);
    const entries = s.entries[k];
    const most = s.maxEntries;
    const bar = $('step-budget');
    bar.setAttribute('aria-valuenow', String(entries));
    bar.setAttribute('aria-valuemax', String(most));
    bar.firstElementChild.style.width = (100 * entries / most) + '%';
    bar.classList.toggle('full', entries >= most - 4);
    $('step-budget-text').textContent =
        `${entries} of the ${most} entries in use` +
        (frames.length ? ` by ${frames.length === 1 ? 'one frame' : count(frames.length) + ' frames'}` : '');
    if (frames.length === 0) {
      list.appendChild(element('li', 'none', 'No call in progress: the stack is empty.'));
      return;
    }
    const pushed = s.kind[k] === 5 || s.kind[k] === 6;
    frames.forEach(({frame: f, resume}, level) => {
      const li = element('li', 'frame');
      if (pushed && level === frames.length - 1) li.classList.add('added');
      const head = element('div', 'frame-head');
      const macro = element('button', 'frame-macro', macroName(s.frames.macro[f]));
      macro.type = 'button';
      macro.title = `Show ${macroName(s.frames.macro[f])} in the macro name table`;
      macro.addEventListener('click', () => mnt.reveal(s.frames.macro[f] - 1));
      head.appendChild(macro);
      const from = s.frames.callNode[f];
      head.appendChild(element('span', 'muted', from > 0 ?
          ` called by node ${from} of ${macroName(s.frames.macro[s.frames.parent[f]])}` :
          ` called on source line ${s.line[k]}`));
      li.appendChild(head);
      const args = element('div', 'frame-args');
      const n = s.frames.argumentCount[f];
      const names = formalNames(s.frames.macro[f]);
      if (n === 0) args.appendChild(element('span', 'muted', 'no arguments'));
      for (let i = 0; i < n; i++) {
        // "#1 lab = loop": the position, the header's name for it, the text.
        const arg = element('span', 'arg');
        arg.appendChild(element('span', 'ref', '#' + (i + 1)));
        if (names[i]) arg.appendChild(element('span', 'formal', ' ' + names[i]));
        arg.appendChild(document.createTextNode(' = ' + argumentText(s.arguments[s.frames.firstArgument[f] + i])));
        args.appendChild(arg);
      }
      li.appendChild(args);
      // Why the frame takes the entries it does.
      const parts = [];
      if (from > 0) parts.push('the node its caller resumes at');
      if (n > 0) parts.push(n === 1 ? 'its argument' : `its ${n} arguments`);
      parts.push('the count');
      const last = parts.pop();
      const foot = element('div', 'muted frame-foot',
          (resume > 0 ? `next: node ${resume}` : 'its body is done') +
          ` · ${s.frames.entries[f]} ${s.frames.entries[f] === 1 ? 'entry' : 'entries'}: ` +
          (parts.length ? parts.join(', ') + ' and ' : '') + last);
      // A wide window keeps it to one line, the rest told on pointing.
      foot.title = foot.textContent;
      li.appendChild(foot);
      list.appendChild(li);
    });
  }

  // "node 14 of TIMES, from source line 41".
  function nodeWords(node) {
    const c = nodeCells[node - 1];
    return c ? `node ${node} of ${c[1]}, from source line ${c[0]}` : `node ${node}`;
  }

  function showPlace(k) {
    const kind = s.kind[k];
    const parts = [`source line ${s.line[k]}`];
    const node = s.node[k];
    if (node > 0 && s.depth[k] > 0) {
      parts.push(nodeWords(node));
      parts.push(`depth ${s.depth[k]}`);
    } else if (kind === 4) {
      parts.push(`recorded as node ${node}`);
    }
    $('step-place').textContent = kKinds[kind][0].toUpperCase() + kKinds[kind].slice(1) + ': ' +
                                  parts.join(' · ');
  }

  function showDiagnostics(k) {
    const list = $('step-diagnostics');
    list.replaceChildren();
    for (let i = before('diagnostics', k); i < s.diagnostics[k]; i++) {
      list.appendChild(element('li', 'error', s.diagnosticTexts[i]));
    }
    for (let i = before('warnings', k); i < s.warnings[k]; i++) {
      list.appendChild(element('li', 'warning', s.warningTexts[i]));
    }
    if (s.kind[k] === 10 && s.fatal) list.appendChild(element('li', 'fatal', s.fatal));
    list.hidden = list.children.length === 0;
  }

  // The step's line in the editor, and for a replayed node its body line.
  function highlight(k) {
    const ranges = [];
    const line = hooks.place(s.line[k]);
    if (line) ranges.push({...line, kind: 'origin'});
    const reveal = line;
    // The call lines between: each frame's call node in its caller's body.
    for (const {frame: f} of framesAt(k)) {
      const from = s.frames.callNode[f];
      const call = from > 0 && nodeCells[from - 1] ? hooks.place(Number(nodeCells[from - 1][0])) : null;
      if (call) ranges.push({...call, kind: 'chain'});
    }
    // The editor stays on the step's own source line (a replayed node's is
    // the outermost call): the body line, far from it in the file, is shown
    // in the panel under the sentence, and its node in the definition table.
    const node = s.node[k];
    const bodyLine = $('step-body-line');
    bodyLine.hidden = true;
    if (node > 0 && s.depth[k] > 0 && nodeCells[node - 1]) {
      const line = Number(nodeCells[node - 1][0]);
      const body = hooks.place(line);
      if (body) ranges.push({...body, kind: 'body'});
      bodyLine.replaceChildren(element('span', 'muted', `body line ${line} `),
                               element('code', '', body ? hooks.text(body) : ''));
      bodyLine.hidden = false;
    }
    hooks.highlight(ranges, reveal ? reveal.from : -1);
  }

  // Keeps in the step panel's view, as far as they fit, the sentence and
  // what the step changed: the frame pushed, the output line and the rows
  // it added, the node replayed. Where the panel's parts scroll in columns
  // of their own (a wide window), each column keeps its own in view.
  function reveal() {
    const body = $('step-body');
    // Where the frames scroll on their own, the innermost stays in view.
    const frames = $('step-frames');
    frames.scrollTop = frames.scrollHeight;
    const targets = [$('step-sentence'),
                     ...body.querySelectorAll('.frames li.added, .step-rows .added, .step-rows .here')];
    const columns = [...body.querySelectorAll('.step-now, .step-lists')]
        .filter((c) => /(auto|scroll)/.test(getComputedStyle(c).overflowY));
    const boxes = new Map();
    for (const t of targets) {
      const box = columns.find((c) => c.contains(t)) || body;
      if (!boxes.has(box)) boxes.set(box, []);
      boxes.get(box).push(t);
    }
    for (const [box, inBox] of boxes) fit(box, inBox);
  }

  // Scrolls box so that the targets stand in it; what does not fit is cut
  // at the bottom, so that the first (the sentence) stays in view.
  function fit(box, targets) {
    const base = box.getBoundingClientRect().top - box.scrollTop;
    let top = Infinity;
    let bottom = -Infinity;
    for (const t of targets) {
      const r = t.getBoundingClientRect();
      if (r.height === 0) continue;
      top = Math.min(top, r.top - base);
      bottom = Math.max(bottom, r.bottom - base);
    }
    if (top === Infinity) return;
    const height = box.clientHeight;
    top -= 4;
    bottom += 4;
    if (top < box.scrollTop || bottom - top > height) {
      box.scrollTop = top;
    } else if (bottom > box.scrollTop + height) {
      box.scrollTop = bottom - height;
    }
  }

  function show(k) {
    if (!s || s.steps === 0) return;
    at = Math.max(0, Math.min(k, s.steps - 1));
    hereNode = s.depth[at] > 0 ? s.node[at] : 0;
    nextNodes = new Set(framesAt(at).map((f) => f.resume).filter((n) => n > 0));
    slider.value = String(at + 1);
    $('step-count').textContent = `Step ${count(at + 1)} of ${count(s.steps)}`;
    $('step-sentence').textContent = s.sentences[at];
    showPlace(at);
    showDiagnostics(at);
    showStack(at);
    output.show(s.outputs[at], before('outputs', at), s.outputs[at]);
    $('step-output-count').textContent = `(${count(s.outputs[at])} ` +
                                         `${s.outputs[at] === 1 ? 'line' : 'lines'})`;
    // A macro's first node shows once it is recorded.
    mnt.show(s.macros[at], before('macros', at), s.macros[at], s.nodes[at]);
    mdt.show(s.nodes[at], before('nodes', at), s.nodes[at], `${hereNode} ${[...nextNodes]}`);
    labels.show(s.labels[at], before('labels', at), s.labels[at]);
    $('step-mnt-count').textContent = `(${count(s.macros[at])})`;
    $('step-mdt-count').textContent = `(${count(s.nodes[at])})`;
    $('step-labels-count').textContent = `(${count(s.labels[at])})`;
    // A button that goes off at an end hands the focus to the other one,
    // so that the keys go on working.
    const focused = document.activeElement;
    $('step-back').disabled = at === 0;
    $('step-next').disabled = at === s.steps - 1;
    if (focused && focused.disabled) {
      const other = focused.id === 'step-back' ? $('step-next') : $('step-back');
      (other.disabled ? $('step-body') : other).focus({preventScroll: true});
    }
    highlight(at);
    // The parts the step changed (a narrow window brings them up under
    // the sentence).
    for (const part of $('step-body').querySelectorAll('.step-part')) {
      part.classList.toggle('changed', part.querySelector('.added') !== null);
    }
    reveal();
  }

  // The next (direction 1) or previous (-1) step of the kind, or the same.
  function jump(kind, direction) {
    if (!s) return;
    for (let k = at + direction; k >= 0 && k < s.steps; k += direction) {
      if (kJumps[kind](s, k)) return show(k);
    }
  }

  // With "Skip comments", a step forward or back passes over comment lines.
  const skipComments = $('step-skip-comments');
  function stepBy(direction) {
    if (!s) return;
    let k = at + direction;
    while (skipComments.checked && k > 0 && k < s.steps - 1 && s.kind[k] === 0) k += direction;
    show(k);
  }

  // Over a call: the first step after it back at its depth or above (the
  // frame it pushed is gone); out of a call: the first one above the
  // step's depth. Elsewhere each is a step.
  function over() {
    if (!s) return;
    const call = s.kind[at] === 5 || s.kind[at] === 6;
    if (!call) return stepBy(1);
    let k = at + 1;
    while (k < s.steps - 1 && s.depth[k] > s.depth[at]) k += 1;
    // The mend node of the call is at the callee's depth: the step after it.
    show(k);
  }
  function out() {
    if (!s) return;
    if (s.depth[at] === 0) return stepBy(1);
    let k = at + 1;
    while (k < s.steps - 1 && s.depth[k] >= s.depth[at]) k += 1;
    show(k);
  }
  // The next step of the source line (its own, or a body line replayed).
  function toLine(line) {
    if (!s) return;
    for (let k = at + 1; k < s.steps; k++) {
      const node = s.node[k];
      const body = node > 0 && s.depth[k] > 0 && nodeCells[node - 1] ? Number(nodeCells[node - 1][0]) : 0;
      if (s.line[k] === line || body === line) return show(k);
    }
  }

  // Play: a step forward at the speed chosen, until the last or a press.
  let playing = 0;
  function play(on) {
    clearTimeout(playing);
    playing = 0;
    $('step-play').setAttribute('aria-pressed', String(on));
    $('step-play').textContent = on ? 'Pause' : 'Play';
    if (!on) return;
    const tick = () => {
      if (!s || at >= s.steps - 1) return play(false);
      stepBy(1);
      playing = setTimeout(tick, 1000 / Number($('step-speed').value));
    };
    playing = setTimeout(tick, 1000 / Number($('step-speed').value));
  }

  slider.addEventListener('input', () => show(Number(slider.value) - 1));
  $('step-back').addEventListener('click', () => stepBy(-1));
  $('step-next').addEventListener('click', () => stepBy(1));
  $('step-over').addEventListener('click', over);
  $('step-out').addEventListener('click', out);
  $('step-to-cursor').addEventListener('click', () => toLine(hooks.cursorLine()));
  $('step-play').addEventListener('click', () => play(!playing));
  for (const button of document.querySelectorAll('[data-jump]')) {
    button.addEventListener('click', () => jump(button.dataset.jump, 1));
  }

  // The keys of the panel: ← → a step, Home and End, and the jumps (with
  // Shift, back); ↑ ↓ scroll. The slider takes its own arrows, Home and End.
  const kJumpKeys = {c: 'call', m: 'mend', l: 'label', d: 'diagnostic'};
  $('panel-step').addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey || !s) return;
    const onSlider = e.target === slider;
    const jumpKind = kJumpKeys[e.key.toLowerCase()];
    const key = e.key.toLowerCase();
    if (e.target.matches && e.target.matches('input[type="range"]:not(#step-slider), input[type="checkbox"]')) {
      return;
    } else if (jumpKind) {
      jump(jumpKind, e.shiftKey ? -1 : 1);
    } else if (key === 'o') {
      over();
    } else if (key === 'u') {
      out();
    } else if (key === 't') {
      toLine(hooks.cursorLine());
    } else if (key === 'p') {
      play(!playing);
    } else if (onSlider) {
      return;
    } else if (e.key === 'ArrowRight') {
      stepBy(1);
    } else if (e.key === 'ArrowLeft') {
      stepBy(-1);
    } else if (e.key === 'Home') {
      show(0);
    } else if (e.key === 'End') {
      show(s.steps - 1);
    } else {
      return;
    }
    e.preventDefault();
  });

  return {
    // A new record: the steps of the source as it stands. The step shown
    // stays where it was, as far as the new record goes.
    load(record) {
      play(false);
      s = record;
      const split = (rows) => rows.map((r) => r.split('\t'));
      macroCells = split(s.macroRows);
      nodeCells = split(s.nodeRows);
      labelCells = split(s.labelRows);
      outputLines = s.output === '' ? [] : s.output.slice(0, -1).split('\n');
      for (const list of [output, mnt, mdt, labels]) list.redraw();
      slider.max = String(Math.max(1, s.steps));
      const note = $('step-note');
      if (s.cut) {
        note.textContent = `The Step mode records at most ${count(s.stepBound)} steps of a pass ` +
                           '(or that much text): this pass goes on past them, and the rest is ' +
                           'not shown. Run shows the whole run.';
        note.hidden = false;
      } else {
        note.hidden = true;
      }
      $('step-where-bound').textContent = `at most ${count(s.stepBound)} steps are recorded`;
      if (s.steps === 0) {
        at = -1;
        $('step-count').textContent = 'No steps: the source is empty.';
        $('step-sentence').textContent = 'The pass reads no line, so it does nothing.';
        for (const id of ['step-place']) $(id).textContent = '';
        $('step-body-line').hidden = true;
        $('step-diagnostics').hidden = true;
        $('step-frames').replaceChildren();
        for (const list of [output, mnt, mdt, labels]) list.show(0, 0, 0);
        hooks.highlight([], -1);
        return;
      }
      show(at < 0 ? 0 : at);
    },
    show,
    jump,
    step: stepBy,
    // Play stops when the record changes or the Step mode is left.
    pause: () => play(false),
    current: () => at,
    count: () => (s ? s.steps : 0),
    // What the output and each table hold at the step shown, as drawn, and
    // the rows the step added: {output, mnt, mdt, labels} of {rows, added}.
    lists: () => Object.fromEntries(Object.entries({output, mnt, mdt, labels}).map(([name, list]) =>
        [name, {rows: list.texts(), added: list.marked()}])),
    // Shows again what is shown, the editor's marks included.
    refresh: () => (s && at >= 0 ? highlight(at) : undefined),
  };
}
