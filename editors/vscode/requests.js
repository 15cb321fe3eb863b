// What the extension sends the server beyond what vscode-languageclient
// sends by itself, without VS Code: the settings (the warning options, as
// the command line takes them) and the requests of the two views.

// The extension's commands and the server's command each asks for: the
// whole expansion of the call at the cursor, and the aa.yy the document
// makes.
const views = {
  'macro30.expandCall': { server: 'macro_30.expandCall', kind: 'expansion' },
  'macro30.showOutput': { server: 'macro_30.showOutput', kind: 'output' },
};

// The server's settings from the setting macro30.warnings: a list of the
// command line's warning options; anything but strings is left out, and no
// list at all is the program's own warnings.
function serverSettings(warnings) {
  const list = Array.isArray(warnings) ? warnings.filter((w) => typeof w === 'string') : [];
  return { warnings: list.map((w) => w.trim()).filter((w) => w !== '') };
}

// workspace/executeCommand's params for a view, the document and the cursor
// given as the protocol has them.
function viewRequest(command, uri, position) {
  const view = views[command];
  if (!view) throw new Error(`no view ${command}`);
  return {
    command: view.server,
    arguments: [{ textDocument: { uri }, position: { line: position.line, character: position.character } }],
  };
}

// The text shown for the server's answer, and a note for the user, or null
// when the answer is that the cursor is on no call.
function viewText(answer) {
  if (answer === null || answer === undefined || typeof answer.text !== 'string') return null;
  let note = '';
  if (typeof answer.errors === 'number' && answer.errors > 0) {
    const errors = answer.errors === 1 ? '1 error' : `${answer.errors} errors`;
    note = `${answer.title}: ${errors}, so the command line writes no aa.yy`;
  }
  return { title: answer.title, text: answer.text, note };
}

module.exports = { views, serverSettings, viewRequest, viewText };
