// The client: starts "macro_30 --lsp" for the documents of the macro30
// language and hands them to it. The server reads only what the editor
// sends. The setting macro30.server.path is read again when it changes (the
// server restarted with it), and "macro_30: Restart the language server"
// restarts it by hand. A *.asm document opened as macro30 that is no
// macro_30 source (detect.js) goes back to the assembly language another
// extension gives, or to plain text; one opened in another language that is
// ours comes to macro30.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const { isMacro30Source, serverCommand } = require('./detect');

// Language ids of the assembly extensions people use, in the order tried.
const otherAssemblers = ['asm-intel-x86-generic', 'nasm', 'masm', 'asm', 'arm', 'plaintext'];

let client;

function newClient() {
  const setting = vscode.workspace.getConfiguration('macro30').get('server.path', 'macro_30');
  const command = serverCommand(setting, process.platform);
  return new LanguageClient(
    'macro30',
    'macro_30',
    { command, args: ['--lsp'] },
    {
      documentSelector: [
        { scheme: 'file', language: 'macro30' },
        { scheme: 'untitled', language: 'macro30' },
      ],
    },
  );
}

async function start() {
  client = newClient();
  try {
    await client.start();
  } catch (error) {
    vscode.window.showErrorMessage(
      `macro_30: the language server did not start (${error.message}); ` +
        'set macro30.server.path to the macro_30 program.',
    );
  }
}

async function restart() {
  const old = client;
  client = undefined;
  if (old) {
    try {
      await old.stop();
    } catch (_) {
      // A server that is already gone needs no stopping.
    }
  }
  await start();
}

async function placeDocument(document) {
  if (document.uri.scheme !== 'file' || !/\.asm$/i.test(document.fileName)) return;
  const ours = isMacro30Source(document.getText());
  if (ours && document.languageId !== 'macro30') {
    await vscode.languages.setTextDocumentLanguage(document, 'macro30');
  } else if (!ours && document.languageId === 'macro30') {
    const known = await vscode.languages.getLanguages();
    const other = otherAssemblers.find((id) => known.includes(id)) || 'plaintext';
    await vscode.languages.setTextDocumentLanguage(document, other);
  }
}

function activate(context) {
  context.subscriptions.push(
    vscode.commands.registerCommand('macro30.restartServer', restart),
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (event.affectsConfiguration('macro30.server.path')) restart();
    }),
    vscode.workspace.onDidOpenTextDocument(placeDocument),
    { dispose: () => (client ? client.stop() : undefined) },
  );
  vscode.workspace.textDocuments.forEach(placeDocument);
  return start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
