// The page around the game's module (chess.js): it loads the game's files and
// says in one sentence what to do when one is missing or damaged, and hands
// the game the page's functions. The rest is in the files it imports, one a
// job: the page's elements (page-elements.js), its failures and notices
// (page-failures.js), the layout of the picture and the bar for any screen
// (page-layout.js) with the board's coordinates beside the picture
// (page-coordinates.js), the pictures the game hands over (page-picture.js), the
// game's waits until a timer or an input event ends them (page-waits.js), the
// FM chip's register writes played through an AudioWorklet (page-sound.js),
// the journal (page-journal.js, kept by page-journal-store.js) and one tab at a time (page-tabs.js), taps
// turned into the game's clicks (page-touch.js), the game's keys as buttons on
// a touch screen (page-controls.js), the game's end (page-end.js), full screen
// (page-fullscreen.js) and the page kept for offline play (page-offline.js).
import { canvas } from './page-elements.js';
import { damaged, fail, missing, notices, rebuild } from './page-failures.js';
import { layout, screenPoint, touchMode } from './page-layout.js';
import { show } from './page-picture.js';
import { idle, wake, waitForEvent } from './page-waits.js';
import { fmWrite, sound } from './page-sound.js';
import { journal, remote } from './page-journal.js';
import { elsewhere, ownJournal } from './page-tabs.js';
import './page-touch.js';
import { setAsking } from './page-controls.js';
import { ended } from './page-end.js';
import './page-fullscreen.js';
import { keepForOffline, loadingDone, offline } from './page-offline.js';

async function fetched(file, kind) {
  let response;
  try {
    response = await fetch(file);
  } catch (error) {
    throw new Error(missing(file, 'the server did not answer'));
  }
  if (!response.ok) throw new Error(missing(file, `the server answered ${response.status}`));
  try {
    return await response[kind]();
  } catch (error) {
    throw new Error(missing(file, 'it came only in part'));
  }
}

async function load() {
  if (typeof WebAssembly !== 'object') {
    fail('This browser cannot run the game because it has no WebAssembly (or it is turned off): ' +
         'turn WebAssembly on, or use a current Firefox, Chrome, Edge or Safari.');
    return;
  }
  await offline();
  if (!window.chessAccess)
    notices.set('access', 'The game is not read out and takes no typed moves, because the page\'s ' +
                          `file access.js did not load or is damaged: ${rebuild}.`);
  if (!await ownJournal()) {
    loadingDone();
    elsewhere('The game is open in another tab of this browser: play it there, or here.');
    return;
  }
  await journal.open();
  if (remote) {
    remote.start();
    try {
      await remote.ready();
    } catch (error) {
      fail(remote.fullMessage);
      return;
    }
  }
  const worklet = fetched('opl-worklet.js', 'text');
  sound.worklet = worklet.then((text) => URL.createObjectURL(
    new Blob([text], { type: 'text/javascript' })), (error) => {
    throw new Error(/\((.*)\)/.exec(error.message)[1]);
  });
  sound.worklet.catch(() => {});
  let script, wasm, data;
  try {
    [script, wasm, data] = await Promise.all([fetched('chess.js', 'text'),
      fetched('chess.wasm', 'arrayBuffer'), fetched('chess.data', 'arrayBuffer')]);
  } catch (error) {
    fail(error.message);
    return;
  }
  window.Module = {
    chess: { show, waitForEvent, wake, idle, fmWrite, ended, screenPoint,
             asking: setAsking, touchMode: () => touchMode, journal: (line, settle) => journal.add(line, settle),
             journalFrom: (offset) => journal.read(offset),
             journalKeep: (bytes) => journal.keep(bytes),
             checkpoint: (which) => journal.checkpoint(which),
             keepCheckpoint: (text) => journal.keepCheckpoint(text),
             forgetCheckpoints: () => journal.forgetCheckpoints(),
             fmSet: (reg, value) => { sound.registers[reg & 0xFF] = value; },
             words: (kind, text) => { if (window.chessAccess) window.chessAccess.words(kind, text); },
             typedText: () => (window.chessAccess ? window.chessAccess.typedText() : ''),
             ...(remote ? remote.hooks : {}) },
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: (what) => fail('The game stopped: ' + what),
    // The game's files as fetched above, checked before the game starts.
    getPreloadedPackage(name, size) {
      if (data.byteLength !== size) {
        fail(damaged('chess.data', `${data.byteLength} bytes where the game expects ${size}`));
        throw new Error('chess.data is damaged');
      }
      return data;
    },
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(wasm, imports).then((result) => done(result.instance), (error) => {
        fail(damaged('chess.wasm', error.message));
      });
      return {};
    },
  };
  const element = document.createElement('script');
  element.textContent = script;
  document.body.append(element);
  if (typeof window.Module.run !== 'function' && document.body.dataset.state !== 'failed')
    fail(damaged('chess.js', 'it does not run'));
  loadingDone();
  keepForOffline();
}

layout();
load().catch((error) => fail(`The game could not start (${error.message}): ${rebuild}.`));
