// One tab at a time keeps the game.
import { message, screenArea } from './page-elements.js';
import { notices } from './page-failures.js';
import { showControls } from './page-controls.js';
import { journal, journalKey } from './page-journal.js';
import { sound } from './page-sound.js';

// One tab at a time keeps the game: the first holds the browser's lock on
// the journal for as long as it is open. Another tab says so and offers to
// take the game over: asked through a BroadcastChannel, the first keeps its
// journal, stops and lets the lock go, and the other loads again with it.
// One lock and one channel a journal: a remote game's tab and the local
// game's do not stand in each other's way.
const journalLock = journalKey;
const tabs = 'BroadcastChannel' in window ? new BroadcastChannel(journalKey) : null;
let releaseJournal = null;
export function ownJournal() {
  if (!navigator.locks) return Promise.resolve(true);  // no locks: every tab as before
  return new Promise((resolve) => {
    navigator.locks.request(journalLock, { ifAvailable: true }, (lock) => {
      resolve(Boolean(lock));
      return lock ? new Promise((release) => { releaseJournal = release; }) : undefined;
    }).catch(() => resolve(true));
  });
}
function playHere(button) {
  button.disabled = true;
  if (tabs) tabs.postMessage('take over');
  // Once the other tab has let the game go, this one loads again and keeps it.
  navigator.locks.request(journalLock, () => { location.reload(); });
}
export function elsewhere(sentence) {
  document.body.dataset.state = 'elsewhere';
  message.replaceChildren(sentence);
  const here = document.createElement('button');
  here.type = 'button';
  here.textContent = 'Play it here';
  here.addEventListener('click', () => playHere(here));
  message.append(document.createElement('br'), here);
  message.hidden = false;
  notices.clear();
  showControls();
  screenArea.style.cursor = 'default';
  sound.stop();
}
if (tabs) {
  tabs.addEventListener('message', (event) => {
    if (event.data !== 'take over' || !releaseJournal) return;
    journal.flush();
    journal.given = true;
    elsewhere('The game went on in another tab of this browser.');
    // The other tab reads the journal once all of this one's is kept.
    const release = releaseJournal;
    releaseJournal = null;
    journal.written().then(release, release);
  });
}
