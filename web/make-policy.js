// Writes the headers the built page needs from a web server other than
// web/serve.js (nginx, dist/server/), as nginx directives to include in its
// server block: the page's Content-Security-Policy, with the hashes of
// index.html's inline blocks and of the scripts page.js runs from their text,
// and the safety headers. Run it again after each build of the page.
//   node make-policy.js SITE_DIR [CONNECT-SOURCE...]  > chess-policy.conf
'use strict';
const { pagePolicy, safetyHeaders } = require('./serve.js');

const [site, ...connect] = process.argv.slice(2);
if (!site) {
  console.error('usage: node make-policy.js SITE_DIR [CONNECT-SOURCE...]');
  process.exit(2);
}
const lines = [`# Made by web/make-policy.js for the page built in ${site}.`,
  `add_header Content-Security-Policy "${pagePolicy(site, connect)}" always;`,
  ...Object.entries(safetyHeaders).map(([name, value]) => `add_header ${name} "${value}" always;`)];
process.stdout.write(lines.join('\n') + '\n');
