// The client: starts "macro_30 --lsp" for the documents of the macro30
// language and hands them to it. The server reads only what the editor sends.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration('macro30').get('server.path', 'macro_30');
  client = new LanguageClient(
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
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
