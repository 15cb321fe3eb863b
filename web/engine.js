// The playground's engine: the module (M30Module, loaded before this) run on
// the requests the page sends, its answers posted back. It runs in the
// page's worker, so that a long run never stops the page, or in the page
// itself where no worker can be made.
//
// Requests:  {type: 'run', id, bytes, name, warnings, encoding, crlfAsOne}
//                                        bytes: the source, a Uint8Array;
//                                        encoding: how the editor shows them,
//                                        'utf-8' or a single-byte code page;
//                                        crlfAsOne: the editor keeps CRLF as
//                                        its line break
//            {type: 'crlf', id}           the last run's aa.yy, CRLF bytes
// Answers:   {type: 'ready', explanations}   what --explain N prints, by N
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

  function handle(request) {
    if (broken) return fail(request.id, 'the engine stopped after an earlier failure');
    try {
      if (request.type === 'run') {
        const started = performance.now();
        const result = module.run(request.bytes, request.name, request.warnings,
                                  request.encoding === 'utf-8', request.crlfAsOne);
        // The pass's texts, as the editor shows the source: a byte that is no
        // part of a UTF-8 character is read as U+FFFD there.
        const decoder = new TextDecoder(request.encoding, {ignoreBOM: true});
        result.text = decoder.decode(result.text);
        result.listing = decoder.decode(result.listing);
        result.fatal = decoder.decode(result.fatal);
        for (const m of result.messages) m.text = decoder.decode(m.text);
        result.type = 'result';
        result.id = request.id;
        result.ms = performance.now() - started;
        result.heapBytes = module.HEAP8 ? module.HEAP8.length : 0;
        const c = result.chains;
        post(result, [result.lineStarts.buffer, result.origins.buffer, c.starts.buffer,
                      c.bodyLines.buffer, c.lines.buffer]);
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
