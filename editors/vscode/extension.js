// The client: starts "macro_30 --lsp" for the documents of the macro30
// language and hands them to it. The server reads only what the editor
// sends. The setting macro30.server.path is read again when it changes (the
// server restarted with it), and "macro_30: Restart the language server"
// restarts it by hand. A *.asm document opened as macro30 that is no
// macro_30 source (detect.js) goes back to the assembly language another
// extension gives, or to plain text; one opened in another language that is
// ours comes to macro30. The setting macro30.warnings goes to the server as
// its initializationOptions and, on each change, in a
// workspace/didChangeConfiguration. "macro_30: Expand the call under the
// cursor" and "macro_30: Show the output (aa.yy)" open the server's answer as
// a read-only document beside the source (scheme macro30-view).
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const { isMacro30Source, serverCommand } = require('./detect');
const { views, serverSettings, viewRequest, viewText } = require('./requests');

// Language ids of the assembly extensions people use, in the order tried.
const otherAssemblers = ['asm-intel-x86-generic', 'nasm', 'masm', 'asm', 'arm', 'plaintext'];

let client;

const viewScheme = 'macro30-view';

// The text of each view document, by its URI; a view shown again is the same
// document, told of its new text.
const viewTexts = new Map();
const viewChanged = new vscode.EventEmitter();
const viewProvider = {
  onDidChange: viewChanged.event,
  provideTextDocumentContent: (uri) => viewTexts.get(uri.toString()) || '',
};

function warnings() {
  return serverSettings(vscode.workspace.getConfiguration('macro30').get('warnings', []));
}

async function showView(command) {
  const editor = vscode.window.activeTextEditor;
  if (!editor || editor.document.languageId !== 'macro30' || editor.document.uri.scheme === viewScheme) {
    vscode.window.showInformationMessage('macro_30: open a macro_30 source first.');
    return;
  }
  if (!client || !client.isRunning()) {
    vscode.window.showErrorMessage('macro_30: the language server is not running.');
    return;
  }
  const converter = client.code2ProtocolConverter;
  const request = viewRequest(
    command,
    converter.asUri(editor.document.uri),
    converter.asPosition(editor.selection.active),
  );
  let shown;
  try {
    shown = viewText(await client.sendRequest('workspace/executeCommand', request));
  } catch (error) {
    vscode.window.showErrorMessage(`macro_30: ${error.message}`);
    return;
  }
  if (!shown) {
    vscode.window.showInformationMessage('macro_30: the cursor is on no call.');
    return;
  }
  const source = editor.document.uri;
  const uri = vscode.Uri.from({
    scheme: viewScheme,
    path: `/${views[command].kind}/${source.path.split('/').pop()}`,
    query: source.toString(),
  });
  viewTexts.set(uri.toString(), shown.text);
  viewChanged.fire(uri);
  let document = await vscode.workspace.openTextDocument(uri);
  document = await vscode.languages.setTextDocumentLanguage(document, 'macro30');
  await vscode.window.showTextDocument(document, {
    viewColumn: vscode.ViewColumn.Beside,
    preserveFocus: true,
    preview: true,
  });
  vscode.window.setStatusBarMessage(`macro_30: ${shown.title}`, 10000);
  if (shown.note) vscode.window.showWarningMessage(`macro_30: ${shown.note}`);
}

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
      initializationOptions: warnings(),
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
    vscode.commands.registerCommand('macro30.expandCall', () => showView('macro30.expandCall')),
    vscode.commands.registerCommand('macro30.showOutput', () => showView('macro30.showOutput')),
    vscode.workspace.registerTextDocumentContentProvider(viewScheme, viewProvider),
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (event.affectsConfiguration('macro30.server.path')) {
        restart();
      } else if (event.affectsConfiguration('macro30.warnings') && client && client.isRunning()) {
        client.sendNotification('workspace/didChangeConfiguration', { settings: warnings() });
      }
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
