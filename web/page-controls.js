// The game's keys as buttons on a touch screen, and the answers while the
// game asks.
import { answers, hint, keys } from './page-elements.js';
import { layout, touchMode } from './page-layout.js';
import { sound } from './page-sound.js';
import { setNextTap } from './page-touch.js';

// The keys as buttons. While the game asks a question (it waits for a key)
// they are the answers; otherwise New game and Give up.
let asking = false;
export function showControls() {
  const running = document.body.dataset.state === 'running';
  keys.hidden = !touchMode || !running || asking;
  answers.hidden = !touchMode || !running || !asking;
  hint.hidden = !touchMode || !running || asking;
  for (const id of ['move-form', 'read-position']) document.getElementById(id).hidden = !running;
  document.body.classList.toggle('touch', touchMode);
  layout();
}
if (window.chessAccess) {
  window.chessAccess.relayout = () => layout();
  window.chessAccess.startSound = () => sound.start();
}
export function setAsking(question) {
  if (question === asking) return;
  asking = question;
  if (!question) setNextTap('choose');
  showControls();
}

for (const button of document.querySelectorAll('#bar button[data-key]')) {
  button.addEventListener('click', () => {
    if (document.body.dataset.state !== 'running') return;
    sound.start();
    const key = button.dataset.key;
    Module._webKeyTyped(key === 'Escape' ? 27 : key.charCodeAt(0));
    if (key === 'n') setNextTap('choose');
  });
}
