// Remote play between the window and the page: the window hosts and a
// Chromium page joins by the window's link, then the page hosts and the
// window joins by the page's; Fool's Mate by real clicks on each mover's
// device (xdotool on the window, the mouse on the page), the window's
// pixels (window-check) and the page's canvas both equal to chess-replay's
// screen of the same clicks after every move. A hostile page guest's
// messages are refused and counted by the window.
// Run under an X server (with_display.sh) in a network namespace of its own
// (in_netns.sh).
//   node window_page_test.js SITE_DIR CHESS_REPLAY DATA_DIR CHESS WINDOW_CHECK
'use strict';
const assert = require('assert/strict');
const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const { serve } = require('../../web/serve.js');
const { signal } = require('../../web/signal.js');
const support = require('./support.js');
const { remoteConfig, closeServers } = require('./remote_support.js');
const { pagePoint, squareCentre, allSquares, waitToShow } = support;

const [site, replay, data, chess, check] = process.argv.slice(2);
if (!check) {
  console.error('usage: node window_page_test.js SITE_DIR CHESS_REPLAY DATA_DIR CHESS WINDOW_CHECK');
  process.exit(2);
}
const webrtcFlags = ['--disable-features=WebRtcHideLocalIpsWithMdns'];
const moves = [[6, 5, 5, 5], [1, 4, 3, 4], [6, 6, 4, 6], [0, 3, 4, 7]];  // f3 e5 g4 Qh4#
const shots = [support.replayed(replay, data, 'start', '')];
for (let i = 0; i < moves.length; ++i)
  shots.push(support.replayed(replay, data, `move${i}`, support.movesScript(moves.slice(0, i + 1))));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ------------------------------------------------------------ the window

function startWindow(name, args, signalPort, pageUrl) {
  const dir = path.join(support.work, name);
  fs.mkdirSync(dir, { recursive: true });
  const config = path.join(dir, 'remote.json');
  fs.writeFileSync(config, JSON.stringify({ page: pageUrl, signal: { host: '127.0.0.1', port: signalPort } }));
  const child = spawn(chess, ['--mute', ...args, '--remote-config', config], {
    env: { ...process.env, XDG_STATE_HOME: dir, XDG_CONFIG_HOME: dir, ASAN_OPTIONS: 'detect_leaks=0' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const device = { child, out: '', err: '', window: null };
  child.stdout.on('data', (bytes) => { device.out += bytes; });
  child.stderr.on('data', (bytes) => { device.err += bytes; });
  return device;
}

async function until(what, test, timeout = 20000) {
  for (const started = Date.now(); Date.now() - started < timeout; await sleep(100)) {
    const value = await test();
    if (value) return value;
  }
  assert.fail(`${what}: not within ${timeout / 1000} s`);
}

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' }).trim();

async function windowOf(device) {
  device.window = await until('the window shows', () => {
    try {
      return xdotool('search', '--onlyvisible', '--pid', device.child.pid).split('\n').pop();
    } catch (error) {
      return null;
    }
  });
}

// Window coordinates of screen pixel (x, y) in the window's 4:3 picture.
function windowPoint(device, x, y) {
  const geometry = Object.fromEntries(xdotool('getwindowgeometry', '--shell', device.window).split('\n')
    .map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]));
  let pw = geometry.WIDTH, ph = Math.floor(pw * 3 / 4);
  if (ph > geometry.HEIGHT) [ph, pw] = [geometry.HEIGHT, Math.floor(geometry.HEIGHT * 4 / 3)];
  const left = Math.floor((geometry.WIDTH - pw) / 2), top = Math.floor((geometry.HEIGHT - ph) / 2);
  return [left + Math.floor((x * pw + pw / 2) / 320), top + Math.floor((y * ph + ph / 2) / 200)];
}

async function windowClick(device, row, col, button) {
  const [x, y] = squareCentre(row, col);
  xdotool('mousemove', '--window', device.window, ...windowPoint(device, x - 3, y));
  await sleep(100);
  xdotool('mousemove', '--window', device.window, ...windowPoint(device, x, y));
  await sleep(100);
  xdotool('mousedown', button);
  await sleep(250);
  xdotool('mouseup', button);
  await sleep(200);
}

async function windowShows(device, what, shot) {
  const dump = path.join(support.work, 'window.xwd');
  const squares = allSquares.map(([row, col]) => `${row},${col}`);
  let last = '';
  await until(`${what}: the window shows chess-replay's screen`, async () => {
    try {
      await windowOf(device);  // a guest out of step starts again, in a new window
      execFileSync('xwd', ['-id', device.window, '-silent', '-out', dump]);
      execFileSync(check, [dump, path.join(support.work, shot + '.png'), ...squares], { stdio: 'pipe' });
      return true;
    } catch (error) {
      last = String(error.stdout || error.message).slice(-300);
      return false;
    }
  }).catch((error) => {
    throw error;
  }).catch((error) => assert.fail(`${error.message}\n${last.split('\n').slice(-3).join('\n')}`));
}

const titleOf = (device) => xdotool('getwindowname', device.window);

// ------------------------------------------------------------ the page

async function newPage(browser, config) {
  const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 1024, height: 768 } });
  await context.route('**/remote-config.js', (route) =>
    route.fulfill({ contentType: 'text/javascript', body: config }));
  return context.newPage();
}

async function pageClick(page, row, col, button) {
  const [x, y] = await pagePoint(page, ...squareCentre(row, col));
  await page.mouse.move(x - 3, y);
  await page.mouse.move(x, y);
  await page.mouse.down({ button });
  await page.waitForTimeout(100);
  await page.mouse.up({ button });
  await page.waitForTimeout(200);
}

const remoteState = (page) => page.evaluate(() => window.chessRemoteState && window.chessRemoteState());

// ------------------------------------------------------------ the game

// Fool's Mate, each move by its mover's device; after each, the next mover
// takes the game's pointer off the board (only the side to move moves it),
// and both devices show chess-replay's screen of the clicks so far.
async function foolsMate(label, grey, red) {
  const devices = { 1: grey, 2: red };
  const offBoard = async (device) => {
    if (device.page) await device.page.mouse.move(...await pagePoint(device.page, 2, 2));
    else {
      // From beside it: a pointer already there would make no motion.
      xdotool('mousemove', '--window', device.window, 8, 8);
      await sleep(100);
      xdotool('mousemove', '--window', device.window, 2, 2);
    }
  };
  const shows = async (what, index) => {
    for (const device of [grey, red]) {
      if (device.page) await waitToShow(device.page, `${label}, ${what}`, shots[index], allSquares);
      else await windowShows(device, `${label}, ${what}`, index === 0 ? 'start' : `move${index - 1}`);
    }
  };
  await offBoard(grey);
  await shows('the start', 0);
  for (let i = 0; i < moves.length; ++i) {
    const mover = devices[i % 2 ? 2 : 1], next = devices[i % 2 ? 1 : 2];
    const [a, b, c, d] = moves[i];
    if (mover.page) {
      await pageClick(mover.page, a, b, 'left');
      await pageClick(mover.page, c, d, 'right');
    } else {
      await windowClick(mover, a, b, 1);
      await windowClick(mover, c, d, 3);
    }
    await offBoard(next);
    await shows(`move ${i + 1}`, i + 1);
  }
  console.log(`ok: ${label}: Fool's Mate by clicks on each mover's device, both screens as chess-replay's`);
}

async function stopWindow(device) {
  device.child.kill('SIGTERM');
  await new Promise((resolve) => (device.child.exitCode !== null ? resolve() : device.child.on('exit', resolve)));
}

async function main() {
  const signalling = await signal(0, '127.0.0.1');
  const signalPort = signalling.address().port;
  const server = await serve(site, 0, '127.0.0.1', { connect: [`ws://127.0.0.1:${signalPort}`] });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const config = remoteConfig(signalPort, null);
  const browser = await support.launch(webrtcFlags);
  const windows = [];
  try {
    // The window hosts, the page joins by its link.
    const host = startWindow('window-host', ['--remote', '--side', '1'], signalPort, url);
    windows.push(host);
    const link = await until('the window prints its link', () => host.out.match(/http\S*#join=[0-9a-f]{32}/)?.[0]);
    assert.ok(link.startsWith(url), 'the link opens the page');
    await windowOf(host);
    assert.match(titleOf(host), /waiting for the other player to join/);
    const page = await newPage(browser, config);
    await page.goto(link);
    await until('the page joins', async () => (await remoteState(page))?.connected);
    assert.equal((await remoteState(page)).side, 2, 'the page plays player 2');
    // The window's checkpoint is another build's: the page plays the whole stream.
    assert.equal((await remoteState(page)).base, 0, 'the page took no checkpoint of the window\'s build');
    await until('the window sees the page', () => /you play Player 1/.test(titleOf(host)));
    await foolsMate('the window hosts, the page joins', host, { page });

    // A hostile guest: a message too long, one that is no message, and an
    // input not its to make (player 1 is to move).
    await page.evaluate(() => {
      window.chessRemoteSendRaw('x'.repeat(5000));
      window.chessRemoteSendRaw('{not json');
      window.chessRemoteSendRaw(JSON.stringify({ k: 'input', line: 'key x' }));
    });
    await sleep(1000);
    await stopWindow(host);
    assert.match(host.err, /refused of the other device's messages: 1 unreadable, 1 not its to make then, 1 too long/,
                 `the window counts what it refused: ${host.err}`);
    console.log('ok: the hostile guest\'s messages are refused and counted');
    await page.context().close();

    // The page hosts, the window joins by the page's link.
    const code = 'c0ffee00'.repeat(4);
    const hostPage = await newPage(browser, config);
    await hostPage.goto(`${url}#host=${code}&side=1`);
    await hostPage.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: 30000 });
    const guest = startWindow('window-guest', ['--join', `${url}#join=${code}`], signalPort, url);
    windows.push(guest);
    await windowOf(guest);
    await until('the window joins', () => /you play Player 2/.test(titleOf(guest)));
    await until('the page sees the window', async () => (await remoteState(hostPage))?.connected);
    await foolsMate('the page hosts, the window joins', { page: hostPage }, guest);
    assert.doesNotMatch(guest.err, /playing it again/, 'the window followed the page without falling out of step');
    assert.doesNotMatch(guest.err, /begins at the host's checkpoint/, 'the window took no checkpoint of the page\'s build');
  } catch (error) {
    if (process.env.REMOTE_DEBUG)
      for (const page of browser.contexts().flatMap((context) => context.pages()))
        await page.screenshot({ path: `/tmp/window-page-${Date.now()}.png` }).catch(() => {});
    if (process.env.REMOTE_DEBUG) for (const device of windows) console.log(device.err);
    if (process.env.REMOTE_DEBUG)
      for (const page of browser.contexts().flatMap((context) => context.pages()))
        console.log(JSON.stringify(await remoteState(page).catch(() => null)), await page.evaluate(() => Object.entries(localStorage).map(([k, v]) => k + ':' + v.slice(-3000))).catch(() => ''));
    throw error;
  } finally {
    for (const device of windows) device.child.kill('SIGKILL');
    await browser.close();
    closeServers(server, signalling);
  }
}

main().then(() => {
  console.log('The window and the page play each other.');
  process.exit(0);
}, (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
