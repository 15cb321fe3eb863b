// Validates SARIF logs against the SARIF 2.1.0 schema, as the package
// @microsoft/jest-sarif ships it (draft-04, so with ajv's draft-04 class),
// formats (uri, uri-reference, date-time) checked too. Prints each error and
// exits 1 when a log is not valid; a file that is no JSON is an error too.
//
//   node validate.js LOG.sarif...
const fs = require('node:fs');
const Ajv = require('ajv-draft-04');
const addFormats = require('ajv-formats');
const schema = require('@microsoft/jest-sarif/lib/schemas/sarif-2.1.0-rtm.5.json');

// The schema's patterns are ECMAScript ones without the "u" flag (one of them
// is no valid pattern with it).
const ajv = new Ajv({ allErrors: true, strict: false, unicodeRegExp: false });
addFormats(ajv);
const validate = ajv.compile(schema);

let failed = false;
for (const file of process.argv.slice(2)) {
  let log;
  try {
    log = JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (error) {
    console.error(`${file}: not JSON: ${error.message}`);
    failed = true;
    continue;
  }
  if (!validate(log)) {
    for (const e of validate.errors) console.error(`${file}: ${e.instancePath || '/'} ${e.message}`);
    failed = true;
  }
}
process.exit(failed ? 1 : 0);
