// Writes the page's AudioWorklet script: the opl3 package's emulator, given
// the two small Node.js helpers it asks for, then opl-processor.js.
//   node make-worklet.js OPL3_PACKAGE_DIR OUTPUT
'use strict';
const fs = require('fs');
const path = require('path');

const [packageDir, output] = process.argv.slice(2);
if (!packageDir || !output) {
  console.error('usage: node make-worklet.js OPL3_PACKAGE_DIR OUTPUT');
  process.exit(2);
}
const emulatorFile = path.join(packageDir, 'lib', 'opl3.js');
const emulator = fs.readFileSync(emulatorFile, 'utf8');
const processor = fs.readFileSync(path.join(__dirname, 'opl-processor.js'), 'utf8');
const about = JSON.parse(fs.readFileSync(path.join(packageDir, 'package.json'), 'utf8'));

const script = `// Made by web/make-worklet.js from the opl3 package and opl-processor.js.
// The emulator: ${about.name} ${about.version} by ${about.author}, ${about.description}, ${about.license} licence,
// ${about.homepage || ''}
const OPL3 = (function () {
  const helpers = {
    util: {
      inherits(kind, base) { Object.setPrototypeOf(kind.prototype, base.prototype); },
    },
    extend: (target, ...sources) => Object.assign(target, ...sources),
  };
  const require = (name) => {
    if (!(name in helpers)) throw new Error('opl3 asks for ' + name);
    return helpers[name];
  };
  const module = { exports: {} };
  (function (module, exports, require) {
${emulator}
  })(module, module.exports, require);
  return module.exports;
})();

${processor}`;
fs.writeFileSync(output, script);
