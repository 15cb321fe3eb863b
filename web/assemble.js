// Puts the playground's page together as one file: the HTML of page.html
// with its style, the examples, the module built by emscripten, the engine
// and the page's script inlined where its markers stand, and the program's
// version (the project's, as CMake has it) in its title.
//
//   node web/assemble.js MODULE.js EXAMPLES_DIR OUT.html VERSION
//
// The examples are the EXAMPLES_DIR/*.asm files, in the order of the table
// in EXAMPLES_DIR/README.md (with what it says each one shows), the others
// after them by name.
'use strict';

const fs = require('fs');
const path = require('path');

function fail(message) {
  console.error('assemble.js: ' + message);
  process.exit(1);
}

if (process.argv.length !== 6) {
  fail('usage: node assemble.js MODULE.js EXAMPLES_DIR OUT.html VERSION');
}
const [modulePath, examplesDir, outPath, version] = process.argv.slice(2);
if (!/^[0-9][0-9A-Za-z.+~-]*$/.test(version)) fail(`"${version}" is no version`);
const here = __dirname;
const read = (file) => fs.readFileSync(file, 'utf8');

function examples() {
  const files = fs.readdirSync(examplesDir).filter((f) => f.endsWith('.asm')).sort();
  const about = new Map();
  const order = [];
  const readme = path.join(examplesDir, 'README.md');
  if (fs.existsSync(readme)) {
    for (const line of read(readme).split('\n')) {
      const row = /^\|\s*`([^`]+\.asm)`\s*\|\s*([^|]*?)\s*\|/.exec(line);
      if (row && files.includes(row[1]) && !about.has(row[1])) {
        about.set(row[1], row[2].replace(/`/g, ''));
        order.push(row[1]);
      }
    }
  }
  for (const f of files) if (!order.includes(f)) order.push(f);
  return order.map((name) => ({
    name, about: about.get(name) || '', text: read(path.join(examplesDir, name)),
  }));
}

// Text inside a <script> element ends at the first "</script"; and "<!--"
// there changes how the rest is read. Neither may stand in what is inlined.
function scriptText(what, text) {
  const lower = text.toLowerCase();
  if (lower.includes('</script') || lower.includes('<!--')) {
    fail(`${what} holds "</script" or "<!--" and cannot be inlined`);
  }
  return text;
}

const json = JSON.stringify(examples()).replace(/</g, '\\u003c');
const pieces = {
  version,
  style: `<style>\n${read(path.join(here, 'page.css'))}</style>`,
  examples: `<script type="application/json" id="examples">${json}</script>`,
  module: `<script type="text/plain" id="m30-module">${scriptText(modulePath, read(modulePath))}</script>`,
  engine: `<script type="text/plain" id="m30-engine">${
      scriptText('engine.js', read(path.join(here, 'engine.js')))}</script>`,
  script: `<script>\n${scriptText('page.js', read(path.join(here, 'page.js')))}</script>`,
};

let html = read(path.join(here, 'page.html'));
for (const [name, text] of Object.entries(pieces)) {
  const marker = `<!--@${name}-->`;
  if (!html.includes(marker)) fail(`page.html has no ${marker}`);
  html = html.split(marker).join(text);
}
fs.writeFileSync(outPath, html);
