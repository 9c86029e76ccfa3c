// What the browser tests share: this machine's Chromium, chess-replay's
// screenshots of a script, and the canvas compared with them square by square.
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

// This machine's Chromium, kept off the network but for the page's server.
const chromiumFlags = ['--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-quic'];
const launch = (extraFlags = []) => chromium.launch({ executablePath: '/usr/bin/chromium',
                                                 args: [...chromiumFlags, ...extraFlags] });

const boardLeft = 131, boardTop = 20, square = 20;

// A scratch directory, removed when the test ends.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'chess-web-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

// chess-replay's run of a script: its report, its screenshot as a data URL,
// and the seconds of its sound that are heard.
function replayed(replay, data, name, script) {
  const file = path.join(work, name + '.txt');
  const wav = path.join(work, name + '.wav');
  fs.writeFileSync(file, script + `shot ${name}\n`);
  const report = JSON.parse(execFileSync(replay, ['--data', data, '--shot-dir', work, '--wav', wav, file],
                                         { stdio: ['ignore', 'pipe', 'ignore'] }));
  const png = fs.readFileSync(path.join(work, name + '.png')).toString('base64');
  return { report, url: 'data:image/png;base64,' + png, heardSeconds: heardSeconds(wav) };
}

// Seconds of a mono 16-bit WAV file louder than a hundredth of full scale,
// as the page's worklet counts them.
function heardSeconds(file) {
  const bytes = fs.readFileSync(file);
  const rate = bytes.readUInt32LE(24);
  let at = 12;
  while (bytes.toString('latin1', at, at + 4) !== 'data') at += 8 + bytes.readUInt32LE(at + 4);
  let heard = 0;
  for (let i = at + 8; i + 1 < at + 8 + bytes.readUInt32LE(at + 4); i += 2)
    if (Math.abs(bytes.readInt16LE(i)) > 0.01 * 32768) ++heard;
  return heard / rate;
}

// The 320x200 screen as the canvas holds it (the centre of each screen
// pixel's block of canvas pixels), or as a screenshot has it; 0xRRGGBB each.
async function canvasScreen(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const screen = [];
    for (let y = 0; y < 200; ++y)
      for (let x = 0; x < 320; ++x) {
        const cx = Math.floor((x + 0.5) * canvas.width / 320);
        const cy = Math.floor((y + 0.5) * canvas.height / 200);
        const i = 4 * (cy * canvas.width + cx);
        screen.push(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
      }
    return screen;
  });
}

async function shotScreen(page, url) {
  return page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 320;
    canvas.height = 200;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, 320, 200);
    const screen = [];
    for (let i = 0; i < data.length; i += 4) screen.push(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
    return screen;
  }, url);
}

const close = (a, b) => [0, 8, 16].every((s) => Math.abs((a >> s & 255) - (b >> s & 255)) <= 2);

// The first pixel of the rectangle that the canvas shows otherwise, said
// with both colours, or ''.
function differs(shown, expected, x1, y1, x2, y2) {
  const hex = (rgb) => '#' + rgb.toString(16).padStart(6, '0');
  for (let y = y1; y < y2; ++y)
    for (let x = x1; x < x2; ++x)
      if (!close(shown[y * 320 + x], expected[y * 320 + x]))
        return ` (pixel ${x},${y} is ${hex(shown[y * 320 + x])}, not ${hex(expected[y * 320 + x])})`;
  return '';
}

const allSquares = [];
for (let row = 0; row < 8; ++row) for (let col = 0; col < 8; ++col) allSquares.push([row, col]);
// The whole screen, as text cells: [row 1..25, first column, last column].
const wholeScreen = Array.from({ length: 25 }, (_, i) => [i + 1, 1, 40]);

// The squares (and text cells: [row 1..25, first column, last column]) that
// the canvas shows otherwise than the screenshot.
function mismatches(shown, expected, squares, cells = []) {
  const wrong = [];
  for (const [row, col] of squares) {
    const x = boardLeft + square * col, y = boardTop + square * row;
    const pixel = differs(shown, expected, x, y, x + square, y + square);
    if (pixel) wrong.push(`square ${row},${col}${pixel}`);
  }
  for (const [row, first, last] of cells) {
    const pixel = differs(shown, expected, 8 * (first - 1), 8 * (row - 1), 8 * last, 8 * row);
    if (pixel) wrong.push(`text row ${row}, columns ${first}..${last}${pixel}`);
  }
  return wrong;
}

// Waits until the canvas shows the screenshot's squares and cells.
async function waitToShow(page, what, shot, squares, cells, timeout = 20000) {
  const expected = await shotScreen(page, shot.url);
  let wrong = [];
  for (const started = Date.now(); Date.now() - started < timeout;) {
    wrong = mismatches(await canvasScreen(page), expected, squares, cells);
    if (wrong.length === 0) return;
    await page.waitForTimeout(100);
  }
  assert.fail(`${what}: the canvas differs from chess-replay's screenshot in ${wrong.join(', ')}`);
}

// The text row (1..25) of the replay's screen that holds the text.
function textRow(report, text) {
  const index = report.screenText.findIndex((line) => line.includes(text));
  assert.ok(index >= 0, `chess-replay's screen shows no "${text}"`);
  return index + 1;
}

// Page coordinates of screen pixel (x, y), from where the canvas is and how
// it is turned (a quarter clockwise on a page taller than wide).
async function pagePoint(page, x, y) {
  return page.evaluate(([sx, sy]) => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    const long = parseFloat(canvas.style.width), short = parseFloat(canvas.style.height);
    const u = ((sx + 0.5) / 320 - 0.5) * long, v = ((sy + 0.5) / 200 - 0.5) * short;
    return canvas.style.transform.includes('rotate') ? [cx - v, cy + u] : [cx + u, cy + v];
  }, [x, y]);
}

// Waits until the game has taken in every event so far and polls for more
// (the page counts its polls that find nothing pending).
async function settled(page) {
  const before = await page.evaluate(() => window.chessIdlePolls());
  await page.waitForFunction((n) => window.chessIdlePolls() >= n + 2, before, { timeout: 20000 });
}

// The centre of a board square, as a screen pixel.
const squareCentre = (row, col) => [boardLeft + square * col + square / 2,
                                    boardTop + square * row + square / 2];

// A script of moves, each [fromRow, fromCol, toRow, toCol]: a left click on
// the piece, a right click where it goes.
const movesScript = (moves) => moves.map(([a, b, c, d]) => `left ${a} ${b}\nright ${c} ${d}\n`).join('');

// The moves tapped on the page's board, each tap taken in before the next.
async function tapMoves(page, moves) {
  for (const [fromRow, fromCol, toRow, toCol] of moves)
    for (const [row, col] of [[fromRow, fromCol], [toRow, toCol]]) {
      await page.touchscreen.tap(...await pagePoint(page, ...squareCentre(row, col)));
      await settled(page);
    }
}

// A new tab of `context` at `url`, once the page is in `state`.
async function openedPage(context, url, state = 'running') {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction((want) => document.body.dataset.state === want, state);
  return page;
}

// The moves of a script of clicks ("left R C" / "right R C" lines).
function scriptClicks(file) {
  return fs.readFileSync(file, 'utf8').split('\n').filter((line) => /^(left|right) \d \d$/.test(line))
    .map((line) => {
      const [button, row, col] = line.split(' ');
      return { button, row: Number(row), col: Number(col) };
    });
}

// Collects what the page reports as errors.
function watchProblems(page, problems, allowed = []) {
  page.on('pageerror', (error) => problems.push(error.message));
  // Whatever the page's Content-Security-Policy refuses is a problem too.
  page.addInitScript(() => document.addEventListener('securitypolicyviolation', (event) =>
    console.error(`the page's policy refused ${event.violatedDirective}: ${event.blockedURI}`)));
  page.on('console', (line) => {
    if (line.type() === 'error' && !allowed.some((pattern) => pattern.test(line.text())))
      problems.push(line.text());
  });
}

module.exports = { launch, work, replayed, canvasScreen, shotScreen, mismatches, waitToShow, textRow,
  pagePoint, settled, squareCentre, movesScript, tapMoves, openedPage, scriptClicks, watchProblems,
  allSquares, wholeScreen, boardLeft, boardTop, square };
