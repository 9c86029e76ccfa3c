// Taps turned into the game's clicks.
import { hint, screenArea } from './page-elements.js';
import { remote } from './page-journal.js';
import { screenPoint, setTouchMode } from './page-layout.js';
import { sound } from './page-sound.js';

// Taps alternate: a tap that chooses (the game's left click), then one that
// places (its right click). A refused move is always a place, so the tap
// after it chooses again. A tap is the pointer put down there with the
// button held until the finger lifts; then the pointer stirs by half a
// pixel, as a hand on a mouse does, so that the next tap counts as a new
// event even on the same spot.
let nextTap = 'choose';
let tapButtons = 0, tapPoint = null, tapFinger = null;
const pointerIs = (point, buttons) => Module._webPointerIs(point.x, point.y, buttons);

export function setNextTap(kind) {
  nextTap = kind;
  hint.dataset.next = kind;
  hint.textContent = kind === 'choose' ? 'Tap a piece to choose it' : 'Tap the square it goes to';
}
setNextTap('choose');

function onTouchStart(event) {
  event.preventDefault();  // no mouse events made up from it, no zoom, no menu
  setTouchMode(true);
  sound.start();
  if (document.body.dataset.state !== 'running' || tapFinger !== null) return;
  if (remote && remote.notYourTurn()) return;  // the other device's side is to move
  const touch = event.changedTouches[0];
  const point = screenPoint(touch.clientX, touch.clientY);
  if (!point || !Module._webOnBoard(point.x, point.y)) return;  // off the board: not a step
  tapFinger = touch.identifier;
  tapPoint = point;
  tapButtons = nextTap === 'choose' ? 1 : 2;
  pointerIs(point, tapButtons);
  setNextTap(nextTap === 'choose' ? 'place' : 'choose');
}

function onTouchEnd(event) {
  event.preventDefault();
  for (const touch of event.changedTouches) {
    if (touch.identifier !== tapFinger) continue;
    tapFinger = null;
    if (document.body.dataset.state !== 'running') return;
    pointerIs(tapPoint, 0);
    pointerIs({ x: tapPoint.x ^ 1, y: tapPoint.y }, 0);
  }
}

screenArea.addEventListener('touchstart', onTouchStart, { passive: false });
screenArea.addEventListener('touchend', onTouchEnd, { passive: false });
screenArea.addEventListener('touchcancel', onTouchEnd, { passive: false });
screenArea.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });
