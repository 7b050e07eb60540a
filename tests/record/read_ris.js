// Reads an RIS file with citation-js and prints, per record, the raw tags and the CSL-JSON
// item the plugin makes of them.
const { plugins } = require('@citation-js/core');
require('@citation-js/plugin-ris');
const fs = require('fs');
const text = fs.readFileSync(process.argv[2], 'utf8');
const raw = plugins.input.chainLink(text);
const csl = plugins.input.chain(text, { generateGraph: false });
process.stdout.write(JSON.stringify({ raw, csl }));
