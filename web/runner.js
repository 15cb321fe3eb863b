// The page's side of the engine (engine.js): a worker made from the module
// and the engine, or the same in the page where no worker can be made. It
// sends one run at a time and keeps only the newest one waiting; a run that
// goes on for long can be stopped, which replaces the worker.
'use strict';

// A run this long is shown as running (and can be stopped); a newer source
// then replaces it rather than waiting for it.
export const kSlowMs = 1000;
// A worker whose memory grew past this for a run that wrote no aa.yy (so
// there is nothing to download) is replaced, to give the memory back.
const kHeapKeptBytes = 256 * 1024 * 1024;

// scripts: {module, engine}, the texts of the module and of engine.js.
// hooks: {ready(explanations), steps(steps, request): the steps of a run
//         asked with steps (before its result), result(result, request),
//         failed(request, why), slow(on)}: a run has gone on past kSlowMs
//         (on), or ended (off).
export function createRunner(scripts, workerAllowed, hooks) {
  let engine = null;     // {send(request), stop(), worker}
  let engineUrl = null;  // the worker's script, made once
  let inPage = null;     // the engine in the page, once loaded
  let inPageReady = false;
  let engineReady = false;   // the current engine's module has started
  let engineHasRun = false;  // the current engine holds the run last shown
  let inflight = null;   // the run request being worked on
  let queued = null;     // the newest run request, waiting for it
  let slowTimer = 0;
  let nextId = 1;
  const crlfWaiters = new Map();
  let idleWaiters = [];

  function start() {
    if (inPage === null && workerAllowed && typeof Worker === 'function') {
      try {
        if (engineUrl === null) {
          engineUrl = URL.createObjectURL(new Blob([
            scripts.module, '\n', scripts.engine, '\n',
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
      for (const text of [scripts.module, scripts.engine]) {
        const script = document.createElement('script');
        script.textContent = text;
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
    return {type: 'run', id: request.id, bytes: request.bytes, name: request.name,
            warnings: request.warnings, encoding: request.encoding, crlfAsOne: request.crlfAsOne,
            steps: Boolean(request.steps)};
  }

  function restart() {
    engine.stop();
    engineReady = false;
    engineHasRun = false;
    for (const resolve of crlfWaiters.values()) resolve(null);
    crlfWaiters.clear();
    inflight = null;
    start();
  }

  function answer(message) {
    switch (message.type) {
      case 'ready':
        engineReady = true;
        hooks.ready(message.explanations || []);
        break;
      case 'steps':
        if (inflight && message.id === inflight.id) hooks.steps(message, inflight);
        break;
      case 'result':
        if (inflight && message.id === inflight.id) {
          const request = inflight;
          inflight = null;
          engineHasRun = true;
          hooks.result(message, request);
          if (engine.worker && message.status !== 0 && message.heapBytes > kHeapKeptBytes) restart();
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
        if (engineReady) restart();
        hooks.failed(request, message.message);
        next();
        break;
      }
    }
  }

  function dispatch(request) {
    inflight = request;
    request.started = performance.now();
    engine.send(plain(request));
    clearTimeout(slowTimer);
    slowTimer = setTimeout(() => {
      hooks.slow(true);
      // A newer request that came while this run was young waits no longer.
      if (queued) {
        restart();
        next();
      }
    }, kSlowMs);
  }

  // After a run: the queued one, or the waiters for an idle engine.
  function next() {
    clearTimeout(slowTimer);
    hooks.slow(false);
    if (queued) {
      const request = queued;
      queued = null;
      dispatch(request);
      return;
    }
    if (!inflight) {
      const waiters = idleWaiters;
      idleWaiters = [];
      for (const resolve of waiters) resolve();
    }
  }

  start();

  return {
    // request: {bytes, name, warnings, encoding, crlfAsOne, steps, ...}: what
    // the page keeps in it comes back with its result.
    run(request) {
      request.id = nextId++;
      if (inflight) {
        queued = request;
        // A long run is given up for the newer source.
        if (performance.now() - inflight.started > kSlowMs) {
          restart();
          next();
        }
        return;
      }
      dispatch(request);
    },
    // Ends the run in progress and drops the one waiting: the run ended, in
    // seconds, or null when none was in progress.
    stop() {
      if (!inflight) return null;
      const request = inflight;
      queued = null;
      restart();
      next();
      return {request, seconds: (performance.now() - request.started) / 1000};
    },
    // The newest request sent or waiting, or null.
    pending: () => queued || inflight,
    // The current engine holds the run last shown (its aa.yy can be asked).
    holdsLast: () => engineHasRun,
    idle: () => (!inflight && !queued ? Promise.resolve() :
                                        new Promise((resolve) => idleWaiters.push(resolve))),
    // The last run's aa.yy as the engine holds it: Uint8Array parts.
    crlfParts() {
      const id = nextId++;
      return new Promise((resolve) => {
        crlfWaiters.set(id, resolve);
        engine.send({type: 'crlf', id});
      });
    },
    inWorker: () => engine.worker,
  };
}
