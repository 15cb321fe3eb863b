// Headless Chromium driven over its DevTools pipe (no packages needed): a
// page to load, evaluate in, type into and point at, for the browser test
// and the screenshots. Messages are JSON ended by NUL, written to
// Chromium's fd 3 and read from its fd 4.
'use strict';

const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const kWaitMs = 20000;

// options: {mobile: a phone or tablet (touch, no fine pointer),
//           dark: prefers-color-scheme: dark}
async function launch(width, height, options = {}) {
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
             {width, height, deviceScaleFactor: 1, mobile: options.mobile === true}, sessionId);
  if (options.mobile) {
    await send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5}, sessionId);
  }
  if (options.dark) {
    await send('Emulation.setEmulatedMedia',
               {features: [{name: 'prefers-color-scheme', value: 'dark'}]}, sessionId);
  }
  await send('Browser.grantPermissions',
             {permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite']});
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
                                 {expression, awaitPromise: true, returnByValue: true,
                                  userGesture: true});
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

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Loads url and waits for the playground's script to have started.
async function open(page, url) {
  let loaded;
  const load = new Promise((resolve) => {
    loaded = (m) => {
      if (m.method === 'Page.loadEventFired') resolve();
    };
    page.listeners.add(loaded);
  });
  // The same URL again would only move to its fragment: it is loaded anew.
  const same = await page.send('Runtime.evaluate', {expression: 'location.href', returnByValue: true});
  if (same.result.value === url) {
    await page.send('Page.reload', {ignoreCache: true});
  } else {
    await page.send('Page.navigate', {url});
  }
  await Promise.race([load, sleep(kWaitMs)]);
  page.listeners.delete(loaded);
  await waitFor(page, 'document.readyState === "complete" && window.m30Playground !== undefined',
                'the page');
}

async function reload(page) {
  const url = await evaluate(page, 'location.href');
  await open(page, url);
}

async function pressKey(page, key, code, keyCode, modifiers = 0) {
  for (const type of ['rawKeyDown', 'keyUp']) {
    await page.send('Input.dispatchKeyEvent',
                    {type, key, code, windowsVirtualKeyCode: keyCode, modifiers});
  }
}

// The centre of the element the selector finds, scrolled into view: {x, y}.
async function centreOf(page, selector) {
  return evaluate(page, `(() => {
    const e = document.querySelector(${JSON.stringify(selector)});
    e.scrollIntoView({block: 'nearest', inline: 'nearest'});
    const r = e.getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2};
  })()`);
}

// held: the left button is down during a move (a drag).
async function mouse(page, type, {x, y}, held = false) {
  const moving = type === 'mouseMoved';
  await page.send('Input.dispatchMouseEvent', {
    type, x, y, button: moving && !held ? 'none' : 'left', buttons: held || !moving ? 1 : 0,
    clickCount: 1,
  });
}

// A click of the pointer, as a person's: it moves the focus too.
async function click(page, at) {
  await mouse(page, 'mouseMoved', at);
  await mouse(page, 'mousePressed', at);
  await mouse(page, 'mouseReleased', at);
}

module.exports = {launch, evaluate, waitFor, open, reload, pressKey, centreOf, mouse, click, sleep,
                  kWaitMs};
