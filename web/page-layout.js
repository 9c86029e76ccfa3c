// The page's layout: the picture and the bar for any screen, and where a
// point of the page is on the game's screen.
import { bar, canvas } from './page-elements.js';
import { showControls } from './page-controls.js';
import { draw } from './page-picture.js';
import { coordinatesMargin, onCoordinatesChange, placeCoordinates } from './page-coordinates.js';

// Touch mode: the keys as buttons and the tap hint. A screen whose main
// pointer is a finger starts in it, the first touch turns it on, and a key
// typed on a keyboard turns it off.
export let touchMode = window.matchMedia('(pointer: coarse)').matches;
export function setTouchMode(on) {
  if (on === touchMode) return;
  touchMode = on;
  showControls();
}

// The bar's width beside the picture; below it, the bar takes the height
// its contents need across the page.
const barBeside = { mouse: 150, touch: 180 };
// Where the picture is: its centre, its long and short side in CSS pixels,
// and whether it is turned a quarter (on a page taller than wide).
let picture = null;

// The 4:3 picture as large as fits in width x height, its long side along
// the longer one; a whole multiple of 320 device pixels long where one
// comes within 5 % of that, so that every column of the screen is as wide
// as the next.
function fit(width, height) {
  const turned = height > width;
  const [across, along] = turned ? [width, height] : [height, width];
  const ratio = window.devicePixelRatio || 1;
  let long = Math.max(0, Math.min(along, across * 4 / 3));
  const whole = Math.floor(long * ratio / 320) * 320 / ratio;
  long = whole > 0 && whole >= 0.95 * long ? whole : Math.floor(long);
  return { turned, long, short: Math.floor(long * 3 / 4) };
}

export function layout() {
  const width = window.innerWidth, height = window.innerHeight;
  const bare = document.fullscreenElement && !touchMode;  // full screen with a mouse: the picture alone
  // Room for the board's coordinates beside the picture, when they are shown.
  const margin = bare ? 0 : coordinatesMargin(fit(width, height).long);
  bar.hidden = bare;
  // A finger needs squares larger than the whole picture can give on a
  // phone: there the board alone fills the page (access.js).
  const boardView = window.chessAccess &&
                    window.chessAccess.boardViewFits(fit(width, height).long / 16, touchMode && !bare);
  document.body.classList.toggle('board-view', !!boardView);
  bar.classList.remove('beside');
  Object.assign(bar.style, { left: '0', top: '0', width: width + 'px', height: 'auto' });
  const size = { below: Math.max(48, bar.offsetHeight), beside: barBeside[touchMode ? 'touch' : 'mouse'] };
  const below = fit(width - margin, height - size.below - margin);
  const beside = fit(width - size.beside - margin, height - margin);
  const place = bare ? null : beside.long > below.long ? 'beside' : 'below';
  const chosen = bare ? fit(width, height) : place === 'beside' ? beside : below;
  const [w, h] = chosen.turned ? [chosen.short, chosen.long] : [chosen.long, chosen.short];
  let left, top;
  if (boardView) {
    const view = window.chessAccess.boardView(width, height, size, margin);
    Object.assign(bar.style, view.bar);
    bar.classList.toggle('beside', view.beside);
    picture = view.picture;
    Object.assign(canvas.style, view.canvas);
    scaleCanvas(picture.long, picture.short);
    placeCoordinates(picture, true, margin);
    return;
  }
  canvas.style.clipPath = '';
  // The labels go below the picture and to its right, or to its left when
  // it is turned (its bottom edge is there).
  const before = chosen.turned ? margin : 0;
  if (place === 'beside') {
    left = Math.floor((width - size.beside - w - margin) / 2) + before;
    top = Math.floor((height - h - margin) / 2);
    const end = left + w + margin - before;
    Object.assign(bar.style, { left: end + 'px', top: '0', width: width - end + 'px',
                               height: height + 'px' });
  } else {
    left = Math.floor((width - w - margin) / 2) + before;
    top = bare ? Math.floor((height - h) / 2) : 0;
    Object.assign(bar.style, { left: '0', top: h + margin + 'px', width: width + 'px',
                               height: height - h - margin + 'px' });
  }
  bar.classList.toggle('beside', place === 'beside');
  picture = { x: left + w / 2, y: top + h / 2, long: chosen.long, short: chosen.short,
              turned: chosen.turned };
  Object.assign(canvas.style, {
    left: picture.x - chosen.long / 2 + 'px', top: picture.y - chosen.short / 2 + 'px',
    width: chosen.long + 'px', height: chosen.short + 'px',
    transform: chosen.turned ? 'rotate(90deg)' : '',
  });
  scaleCanvas(chosen.long, chosen.short);
  placeCoordinates(picture, false, margin);
}
onCoordinatesChange(() => layout());

// The canvas is a whole multiple of the screen, drawn with sharp pixels,
// and the browser scales it smoothly to the picture's size.
function scaleCanvas(long, short) {
  const ratio = window.devicePixelRatio || 1;
  const scale = Math.max(1, Math.ceil(long * ratio / 320), Math.ceil(short * ratio / 200));
  if (canvas.width !== 320 * scale || canvas.height !== 200 * scale) {
    canvas.width = 320 * scale;
    canvas.height = 200 * scale;
    draw();
  }
}

// A point of the page in the mouse driver's 640 x 200 space, or null.
export function screenPoint(clientX, clientY) {
  if (!picture || picture.long === 0) return null;
  let dx = clientX - picture.x, dy = clientY - picture.y;
  if (picture.turned) [dx, dy] = [dy, -dx];  // the picture is turned clockwise
  const x = Math.floor((dx / picture.long + 0.5) * 640);
  const y = Math.floor((dy / picture.short + 0.5) * 200);
  return { x: Math.min(639, Math.max(0, x)), y: Math.min(199, Math.max(0, y)) };
}
