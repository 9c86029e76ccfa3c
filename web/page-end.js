// The game's end: the page says how it ended and offers to play again.
import { message, screenArea } from './page-elements.js';
import { fail, notices } from './page-failures.js';
import { showControls } from './page-controls.js';
import { journal } from './page-journal.js';
import { sound } from './page-sound.js';

// Said once the journal's last lines are kept, so that a reload after it
// finds the game over.
export function ended(fatal) {
  journal.flush();
  journal.written().then(() => said(fatal), () => said(fatal));
}

function said(fatal) {
  if (fatal) {
    fail('The game stopped: ' + fatal);
    return;
  }
  document.body.dataset.state = 'ended';
  message.replaceChildren('The game has ended.');
  const again = document.createElement('button');
  again.type = 'button';
  again.textContent = 'Play again';
  again.addEventListener('click', () => location.reload());
  message.append(document.createElement('br'), again);
  message.hidden = false;
  notices.clear();
  showControls();
  screenArea.style.cursor = 'default';
  sound.stop();
}
