// The playground's engine: the module (M30Module, loaded before this) run on
// the requests the page sends, its answers posted back. It runs in the
// page's worker, so that a long run never stops the page, or in the page
// itself where no worker can be made.
//
// Requests:  {type: 'run', id, source, name, warnings}
//            {type: 'crlf', id}           the last run's aa.yy, CRLF bytes
// Answers:   {type: 'ready', explanations}   what --explain N prints, by N
//            {type: 'result', id, ms, heapBytes, ...what the module's run() gives}
//                                        heapBytes: the module's memory, which
//                                        never shrinks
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
        const result = module.run(request.source, request.name, request.warnings);
        result.type = 'result';
        result.id = request.id;
        result.ms = performance.now() - started;
        result.heapBytes = module.HEAP8 ? module.HEAP8.length : 0;
        post(result, [result.lineStarts.buffer]);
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
