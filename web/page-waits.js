// The game's waits, held until a timer or an input event ends them.
import { sound } from './page-sound.js';

// A wait of the game: it goes on when the time is up or an input event came.
let pendingWake = null;
export function waitForEvent(ms, wakeUp) {
  sound.flush();
  let timer = 0;
  const finish = () => {
    if (pendingWake !== finish) return;
    // A game gone to another tab sleeps here for good.
    if (document.body.dataset.state === 'elsewhere') return;
    pendingWake = null;
    clearTimeout(timer);
    wakeUp();
  };
  pendingWake = finish;
  timer = setTimeout(finish, ms);
}
// The game's polls that found nothing pending, for the browser test.
let idlePolls = 0;
export const idle = () => { ++idlePolls; };
window.chessIdlePolls = () => idlePolls;
// Called from the game's event handlers: the wait ends once they are done.
export function wake() {
  const finish = pendingWake;
  if (finish) Promise.resolve().then(finish);
}
