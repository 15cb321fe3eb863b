// The playground's engine: the module (M30Module, loaded before this) run on
// the requests the page sends, its answers posted back. It runs in the
// page's worker, so that a long run never stops the page, or in the page
// itself where no worker can be made.
//
// Requests:  {type: 'run', id, bytes, name, warnings, encoding, crlfAsOne, steps}
//                                        bytes: the source, a Uint8Array;
//                                        encoding: how the editor shows them,
//                                        'utf-8' or a single-byte code page;
//                                        crlfAsOne: the editor keeps CRLF as
//                                        its line break; steps: record the
//                                        pass step by step first
//            {type: 'crlf', id}           the last run's aa.yy, CRLF bytes
// Answers:   {type: 'ready', explanations}   what --explain N prints, by N
//            {type: 'steps', id, ms, heapBytes, ...what the module's steps() gives}
//                                        before the run's result, its texts
//                                        read in the encoding (the lists as
//                                        arrays of strings)
//            {type: 'result', id, ms, heapBytes, ...what the module's run() gives}
//                                        with its texts read in the encoding
//                                        (strings); heapBytes: the module's
//                                        memory, which never shrinks
//            {type: 'crlf', id, parts}    parts: Uint8Array[], in order
//            {type: 'failed', id, message}: the module cannot go on
'use strict';

function m30Engine(post) {
  let module = null;
  let broken = false;
  const waiting = [];

  function fail(id, error) {
    broken = true;
    post({type: 'failed', id, message: String((error && error.message) || error)});
  }

  // A list of texts, each followed by a NUL, as strings.
  function texts(decoder, bytes) {
    const all = decoder.decode(bytes).split('\0');
    all.pop();
    return all;
  }

  function postSteps(request, decoder) {
    const started = performance.now();
    const s = module.steps(request.bytes, request.name, request.warnings,
                           request.encoding === 'utf-8', request.crlfAsOne);
    s.fatal = decoder.decode(s.fatal);
    s.output = decoder.decode(s.output);
    for (const list of ['sentences', 'argumentTexts', 'diagnosticTexts', 'warningTexts',
                        'macroRows', 'nodeRows', 'labelRows']) {
      s[list] = texts(decoder, s[list]);
    }
    s.type = 'steps';
    s.id = request.id;
    s.ms = performance.now() - started;
    s.heapBytes = module.HEAP8 ? module.HEAP8.length : 0;
    const f = s.frames;
    post(s, [s.kind, s.line, s.node, s.depth, s.entries, s.frame, s.resume, s.macros, s.nodes,
             s.labels, s.outputs, s.diagnostics, s.warnings, f.parent, f.macro, f.callNode, f.firstArgument,
             f.argumentCount, f.entries, s.arguments, s.lineStarts].map((a) => a.buffer));
  }

  function handle(request) {
    if (broken) return fail(request.id, 'the engine stopped after an earlier failure');
    try {
      if (request.type === 'run') {
        // The pass's texts, as the editor shows the source: a byte that is no
        // part of a UTF-8 character is read as U+FFFD there.
        const decoder = new TextDecoder(request.encoding, {ignoreBOM: true});
        if (request.steps) postSteps(request, decoder);
        const started = performance.now();
        const result = module.run(request.bytes, request.name, request.warnings,
                                  request.encoding === 'utf-8', request.crlfAsOne);
        result.text = decoder.decode(result.text);
        result.listing = decoder.decode(result.listing);
        result.fatal = decoder.decode(result.fatal);
        for (const m of result.messages) m.text = decoder.decode(m.text);
        result.chains.macroNames = texts(decoder, result.chains.macroNames);
        result.type = 'result';
        result.id = request.id;
        result.ms = performance.now() - started;
        result.heapBytes = module.HEAP8 ? module.HEAP8.length : 0;
        const c = result.chains;
        const p = result.places;
        post(result, [result.lineStarts, result.origins, c.frames, c.nodes, c.parent, c.macro,
                      c.callNode, c.macroFirst, c.nodeLines, p.lines, p.from, p.to, p.bodyLines]
                         .map((a) => a.buffer));
      } else if (request.type === 'crlf') {
        const parts = module.crlfParts();
        post({type: 'crlf', id: request.id, parts}, parts.map((p) => p.buffer));
      }
    } catch (e) {
      // What the C++ side reports never throws; this is the module itself
      // failing (memory that cannot grow), after which it cannot be used.
      fail(request.id, e);
    }
  }

  M30Module().then(
      (m) => {
        module = m;
        post({type: 'ready', explanations: m.explanations()});
        for (const request of waiting.splice(0)) handle(request);
      },
      (e) => fail(0, e));

  return (request) => (module || broken ? handle(request) : waiting.push(request));
}
