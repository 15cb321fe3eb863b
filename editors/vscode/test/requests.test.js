// What the extension sends the server, sent to the real one: the program
// named by M30_PROGRAM (the build's macro_30) started with --lsp, spoken to
// as vscode-languageclient speaks to it. Its views' commands and settings
// must be the ones the server takes.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { views, serverSettings, viewRequest, viewText } = require('../requests');

const program = process.env.M30_PROGRAM;
const skip = program ? false : 'M30_PROGRAM names no macro_30 program';
const manifest = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'package.json')));
const uri = 'file:///work/prog.asm';
const source = 'macro TWICE X\n  ADD X\n  ADD X\nmend TWICE\n.code\n  TWICE one\n  LOAD one, two\n  TWICE\n';

// A server and the messages it sent, each request answered by its id.
function startServer() {
  const child = spawn(program, ['--lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const server = { child, notifications: [], waiting: new Map(), nextId: 1, watchers: [] };
  let buffer = Buffer.alloc(0);
  child.stdout.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (;;) {
      const end = buffer.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = Number(/Content-Length: (\d+)/i.exec(buffer.subarray(0, end).toString())[1]);
      if (buffer.length < end + 4 + length) return;
      const message = JSON.parse(buffer.subarray(end + 4, end + 4 + length).toString());
      buffer = buffer.subarray(end + 4 + length);
      if (message.id !== undefined && server.waiting.has(message.id)) {
        server.waiting.get(message.id)(message);
        server.waiting.delete(message.id);
      } else {
        server.notifications.push(message);
        server.watchers.forEach((w) => w());
      }
    }
  });
  const write = (message) => {
    const body = JSON.stringify({ jsonrpc: '2.0', ...message });
    child.stdin.write(`Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`);
  };
  server.notify = (method, params) => write({ method, params });
  server.request = (method, params) =>
    new Promise((resolve) => {
      const id = server.nextId++;
      server.waiting.set(id, resolve);
      write({ id, method, params });
    });
  // The next diagnostics published after the call.
  server.diagnostics = () =>
    new Promise((resolve) => {
      const seen = server.notifications.length;
      const watcher = () => {
        const found = server.notifications
          .slice(seen)
          .find((n) => n.method === 'textDocument/publishDiagnostics');
        if (found) {
          server.watchers = server.watchers.filter((w) => w !== watcher);
          resolve(found.params.diagnostics.map((d) => `${d.range.start.line}: ${d.severity} ${d.code}`));
        }
      };
      server.watchers.push(watcher);
    });
  server.stop = async () => {
    await server.request('shutdown', null);
    server.notify('exit', null);
  };
  return server;
}

// fn(the server, its initialize answer, the first diagnostics) with the
// source open; the server stopped after, also when fn fails.
async function withServer(warnings, fn) {
  const server = startServer();
  try {
    const { init, diagnostics } = await opened(server, warnings);
    await fn(server, init, diagnostics);
    await server.stop();
  } finally {
    server.child.kill();
  }
}

async function opened(server, warnings) {
  const init = await server.request('initialize', {
    processId: null,
    rootUri: null,
    capabilities: {},
    initializationOptions: serverSettings(warnings),
  });
  server.notify('initialized', {});
  const published = server.diagnostics();
  server.notify('textDocument/didOpen', { textDocument: { uri, languageId: 'macro30', version: 1, text: source } });
  return { init: init.result, diagnostics: await published };
}

test('the settings as the extension reads them', () => {
  const cases = [
    // macro30.warnings, what the server is sent
    [['-Wall', '-Werror=dropped-token'], ['-Wall', '-Werror=dropped-token']],
    [[' -w ', '', 7, null, '-Wno-long-line'], ['-w', '-Wno-long-line']],
    [[], []],
    [undefined, []],
    ['-Wall', []],
  ];
  for (const [setting, sent] of cases) {
    assert.deepStrictEqual(serverSettings(setting), { warnings: sent }, JSON.stringify(setting));
  }
});

test('each view the extension contributes is a command the server offers', { skip, timeout: 20000 }, async () => {
  await withServer([], async (server, init) => {
    const offered = init.capabilities.executeCommandProvider.commands;
    const contributed = manifest.contributes.commands.map((c) => c.command).filter((c) => c in views);
    assert.deepStrictEqual(contributed.sort(), Object.keys(views).sort());
    for (const command of contributed) assert.ok(offered.includes(views[command].server), command);
    for (const menu of Object.values(manifest.contributes.menus)) {
      assert.deepStrictEqual(menu.map((m) => m.command).sort(), contributed.sort());
    }
  });
});

test('the warnings at the start and after a change of the setting', { skip, timeout: 20000 }, async () => {
  await withServer(['-Werror=dropped-token'], async (server, init, diagnostics) => {
    // 1 is an error, 2 a warning: the dropped token of line 7, the call
    // without its argument at line 8.
    assert.deepStrictEqual(diagnostics, ['6: 1 -Wdropped-token', '7: 1 12']);
    const cases = [
      [['-Wall'], ['6: 2 -Wdropped-token', '7: 1 12']],
      [['-w'], ['7: 1 12']],
      [undefined, ['6: 2 -Wdropped-token', '7: 1 12']],
    ];
    for (const [setting, expected] of cases) {
      const published = server.diagnostics();
      server.notify('workspace/didChangeConfiguration', { settings: serverSettings(setting) });
      // The server publishes once it has nothing to read.
      assert.deepStrictEqual(await published, expected, JSON.stringify(setting));
    }
  });
});

test('the views: a call expanded, the output, and a cursor on no call', { skip, timeout: 20000 }, async () => {
  await withServer([], async (server) => {
    const ask = async (command, line, character) =>
      viewText((await server.request('workspace/executeCommand', viewRequest(command, uri, { line, character }))).result);
    const call = await ask('macro30.expandCall', 5, 3);
    assert.strictEqual(call.text, 'ADD\t\tone\nADD\t\tone\n');
    assert.match(call.title, /TWICE/);
    assert.strictEqual(call.note, '');
    const output = await ask('macro30.showOutput', 0, 0);
    assert.ok(output.text.includes('LOAD\t\tone\n'), output.text);
    assert.match(output.note, /1 error, so the command line writes no aa\.yy$/);
    assert.strictEqual(await ask('macro30.expandCall', 6, 3), null);
  });
});
