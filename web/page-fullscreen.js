// Full screen, and the page's own keys and clicks: the sound started, touch
// mode left, the layout made again.
import { screenArea } from './page-elements.js';
import { layout, setTouchMode } from './page-layout.js';
import { sound } from './page-sound.js';

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch(() => {});
}

const fullscreenButton = document.getElementById('fullscreen');
fullscreenButton.addEventListener('click', toggleFullscreen);
fullscreenButton.hidden = !document.fullscreenEnabled;  // a phone's browser may offer none
document.addEventListener('keydown', (event) => {
  if (event.altKey && event.key === 'Enter') {
    event.preventDefault();
    toggleFullscreen();
  }
  if (event.isTrusted) setTouchMode(false);
  sound.start();
});
document.addEventListener('mousedown', () => sound.press());
window.addEventListener('mouseup', () => sound.start());
document.addEventListener('mousemove', () => sound.wake());
screenArea.addEventListener('contextmenu', (event) => event.preventDefault());
window.addEventListener('resize', layout);
document.addEventListener('fullscreenchange', layout);
