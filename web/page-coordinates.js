// The board's coordinates beside the picture: the files a to h under the
// board's columns and the ranks 8 to 1 beside its rows while a game is on
// it, in elements of
// their own around the canvas (never drawn into it), on unless the player
// hides them with the bar's button; the page remembers the choice. A
// screen reader skips them: the words already name the squares.
const storageKey = 'chess-coordinates';
const board = { left: 131, top: 20, side: 160, square: 20 };  // on the 320 x 200 screen

const labels = document.createElement('div');
labels.id = 'coordinates';
labels.setAttribute('aria-hidden', 'true');
const files = [], ranks = [];
for (let i = 0; i < 8; ++i) {
  files.push(Object.assign(document.createElement('span'), { textContent: 'abcdefgh'[i] }));
  ranks.push(Object.assign(document.createElement('span'), { textContent: String(8 - i) }));
}
labels.append(...files, ...ranks);
document.body.append(labels);

function remembered() {
  try { return localStorage.getItem(storageKey) !== 'off'; } catch (error) { return true; }
}
let shown = remembered();
const button = document.getElementById('coordinates-setting');
const onChange = [];
function showButton() {
  button.setAttribute('aria-pressed', String(shown));
  button.title = shown ? 'Hide the board\'s coordinates' : 'Show the board\'s coordinates';
}
showButton();
button.addEventListener('click', () => {
  shown = !shown;
  try { localStorage.setItem(storageKey, shown ? 'on' : 'off'); } catch (error) { /* kept for this visit */ }
  showButton();
  for (const listener of onChange) listener();
});
export function onCoordinatesChange(listener) { onChange.push(listener); }

// The labels' font size in CSS pixels for a picture `long` wide: about the
// game's own text (8 of its pixels tall), never smaller than 12.
const fontSize = (long) => Math.max(12, Math.round(long / 320 * 7));
// The margin the picture leaves for them, to its right and below it (on
// its left and below it when the picture is turned), or 0 when hidden.
export function coordinatesMargin(long) {
  return shown ? Math.round(fontSize(long) * 1.5) : 0;
}

// Places the labels around the picture (page-layout.js's picture: its
// centre, its sides and whether it is turned), next to the board's edge in
// the board view (where the rest of the picture is clipped away) or to the
// picture's edge, `margin` CSS pixels deep.
// Only while a game is on the board (the panel has words): not on the title.
const panel = document.getElementById('panel');
let placed = [null, false, 0];
new MutationObserver(() => placeCoordinates(...placed)).observe(panel, { childList: true, characterData: true,
                                                                         subtree: true });
export function placeCoordinates(picture, boardView, margin) {
  placed = [picture, boardView, margin];
  labels.hidden = !shown || !picture || margin === 0 || document.body.dataset.state !== 'running' ||
                  panel.textContent === '';
  if (labels.hidden) return;
  const page = (x, y) => {
    const dx = (x / 320 - 0.5) * picture.long, dy = (y / 200 - 0.5) * picture.short;
    return picture.turned ? [picture.x - dy, picture.y + dx] : [picture.x + dx, picture.y + dy];
  };
  // Half the margin further on in the picture's own down and right.
  const down = picture.turned ? [-margin / 2, 0] : [0, margin / 2];
  const right = picture.turned ? [0, margin / 2] : [margin / 2, 0];
  const bottom = boardView ? board.top + board.side : 200;
  const edge = boardView ? board.left + board.side : 320;
  const put = (label, [x, y], [ox, oy]) => {
    label.style.left = x + ox + 'px';
    label.style.top = y + oy + 'px';
  };
  labels.style.fontSize = Math.round(margin / 1.5) + 'px';
  for (let i = 0; i < 8; ++i) {
    const centre = board.square * i + board.square / 2;
    put(files[i], page(board.left + centre, bottom), down);
    put(ranks[i], page(edge, board.top + centre), right);
  }
}
