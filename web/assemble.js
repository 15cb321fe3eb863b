// Puts the playground's page together as one file: the HTML of page.html
// with its style, the program's version, the examples, the manual page, the
// module built by emscripten, the engine and the page's script (page.js and
// what it imports, the editor's packages among them, bundled by esbuild)
// inlined where its markers stand.
//
//   node web/assemble.js MODULE.js EXAMPLES_DIR MANUAL.html NODE_MODULES OUT.html
//
// The examples are the EXAMPLES_DIR/*.asm files, in the order of the table
// in EXAMPLES_DIR/README.md (with what it says each one shows), the others
// after them by name. MANUAL.html is the manual page as HTML; NODE_MODULES
// the packages that web/package-lock.json pins (npm ci). The version is the
// one CMakeLists.txt gives the project.
'use strict';

const fs = require('fs');
const path = require('path');

function fail(message) {
  console.error('assemble.js: ' + message);
  process.exit(1);
}

if (process.argv.length !== 7) {
  fail('usage: node assemble.js MODULE.js EXAMPLES_DIR MANUAL.html NODE_MODULES OUT.html');
}
const [modulePath, examplesDir, manualPath, nodeModules, outPath] = process.argv.slice(2);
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

function version() {
  const project = /project\s*\(\s*macro_30\s+VERSION\s+([0-9][0-9.]*)/.exec(
      read(path.join(here, '..', 'CMakeLists.txt')));
  if (!project) fail('CMakeLists.txt gives the project no VERSION');
  return project[1];
}

// The manual page, readable in either colour scheme.
function manual() {
  const style = '<style>:root { color-scheme: light dark; } body { max-width: 52rem; ' +
                'margin: 0 auto; padding: 1rem 1.2rem 3rem; font: 16px/1.5 system-ui, sans-serif; } ' +
                'pre { overflow-x: auto; } a { color: inherit; }</style>';
  const html = read(manualPath);
  if (!html.includes('</head>')) fail(`${manualPath} is not a page of HTML`);
  return html.replace('</head>', style + '\n</head>');
}

// The page's script, bundled, with the licences of the packages in it.
function script() {
  const esbuild = require(path.join(path.resolve(nodeModules), 'esbuild'));
  const built = esbuild.buildSync({
    entryPoints: [path.join(here, 'page.js')],
    bundle: true,
    format: 'iife',
    minify: true,
    target: ['es2020'],
    nodePaths: [path.resolve(nodeModules)],
    legalComments: 'none',
    metafile: true,
    write: false,
  });
  const packages = new Map();  // licence text -> names of the packages under it
  for (const input of Object.keys(built.metafile.inputs)) {
    const at = input.lastIndexOf('node_modules/');
    if (at === -1) continue;
    const parts = input.slice(at + 'node_modules/'.length).split('/');
    const name = parts[0].startsWith('@') ? parts[0] + '/' + parts[1] : parts[0];
    const dir = input.slice(0, at + 'node_modules/'.length) + name;
    const licence = ['LICENSE', 'LICENSE.md', 'LICENSE.txt'].map((f) => path.join(dir, f))
                        .find((f) => fs.existsSync(f));
    if (!licence) fail(`the package ${name} has no licence file`);
    const {version} = JSON.parse(read(path.join(dir, 'package.json')));
    const text = read(licence).trim().replace(/\*\//g, '* /');
    if (!packages.has(text)) packages.set(text, new Set());
    packages.get(text).add(`${name} ${version}`);
  }
  let banner = '/* The editor is made of these packages, bundled here under their licences.\n';
  for (const [text, names] of packages) {
    banner += `\n${[...names].sort().join(', ')}:\n\n${text}\n`;
  }
  return banner + '*/\n' + built.outputFiles[0].text;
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

const json = (value) => JSON.stringify(value).replace(/</g, '\\u003c');
const pieces = {
  style: `<style>\n${read(path.join(here, 'page.css'))}</style>`,
  version: version(),
  examples: `<script type="application/json" id="examples">${json(examples())}</script>`,
  manual: `<script type="application/json" id="manual-page">${json(manual())}</script>`,
  module: `<script type="text/plain" id="m30-module">${scriptText(modulePath, read(modulePath))}</script>`,
  engine: `<script type="text/plain" id="m30-engine">${
      scriptText('engine.js', read(path.join(here, 'engine.js')))}</script>`,
  script: `<script>\n${scriptText('the page\'s script', script())}</script>`,
};

let html = read(path.join(here, 'page.html'));
for (const [name, text] of Object.entries(pieces)) {
  const marker = `<!--@${name}-->`;
  if (!html.includes(marker)) fail(`page.html has no ${marker}`);
  html = html.split(marker).join(text);
}
fs.writeFileSync(outPath, html);
