// The files of the built page, in one place for scripts/web and the tests:
// the page's own scripts (page.js and the files it imports), every file the
// service worker keeps for offline play, and those sent compressed (all but
// the PNG icons, which are compressed already; the worker too).
//   node site-files.js scripts|offline|compressed   (one name a line)
'use strict';

const scripts = ['page.js', 'page-elements.js', 'page-failures.js', 'page-layout.js', 'page-coordinates.js',
                 'page-picture.js', 'page-waits.js', 'page-sound.js', 'page-sound-fallback.js', 'page-journal.js', 'page-journal-store.js', 'page-tabs.js', 'page-touch.js',
                 'page-controls.js', 'page-end.js', 'page-fullscreen.js', 'page-offline.js'];
const offline = ['index.html', ...scripts, 'access.js', 'chess.js', 'chess.wasm', 'chess.data',
                 'opl-worklet.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'remote.js',
                 'peerjs.js', 'qrcode.js', 'remote-config.js'];
const compressed = [...offline.filter((name) => !name.endsWith('.png')), 'sw.js'];

module.exports = { scripts, offline, compressed };

if (require.main === module) {
  const list = module.exports[process.argv[2]];
  if (!list) {
    console.error('usage: node site-files.js scripts|offline|compressed');
    process.exit(2);
  }
  console.log(list.join('\n'));
}
