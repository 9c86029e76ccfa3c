// The desktop program beside the page in the remote tests and benches: the
// window started with a state directory and a remote configuration of its
// own, found, clicked and looked at through xdotool and xwd, and the page in
// a browser context of its own with the remote configuration given.
'use strict';
const assert = require('assert/strict');
const { execFileSync, spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const support = require('./support.js');
const { squareCentre, allSquares } = support;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function startWindow(chess, name, args, signalPort, pageUrl, device = {}) {
  const dir = path.join(support.work, name);
  fs.mkdirSync(dir, { recursive: true });
  const config = path.join(dir, 'remote.json');
  fs.writeFileSync(config, JSON.stringify({ page: pageUrl, signal: { host: '127.0.0.1', port: signalPort } }));
  const child = spawn(chess, ['--mute', ...args, '--remote-config', config], {
    env: { ...process.env, XDG_STATE_HOME: dir, XDG_CONFIG_HOME: dir, ASAN_OPTIONS: 'detect_leaks=0' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  Object.assign(device, { child, out: '', err: '', window: null });
  child.stdout.on('data', (bytes) => { device.out += bytes; });
  child.stderr.on('data', (bytes) => { device.err += bytes; });
  // Killed with SIGKILL and started again as it was, with what it kept.
  device.restart = async () => {
    child.kill('SIGKILL');
    await new Promise((resolve) => (child.exitCode !== null || child.signalCode ? resolve() : child.on('exit', resolve)));
    startWindow(chess, name, args, signalPort, pageUrl, device);
    await windowOf(device);
  };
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

async function windowShows(check, device, what, shot) {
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

async function newPage(browser, config) {
  const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 1024, height: 768 } });
  await context.route('**/remote-config.js', (route) =>
    route.fulfill({ contentType: 'text/javascript', body: config }));
  return context.newPage();
}

async function stopWindow(device) {
  device.child.kill('SIGTERM');
  await new Promise((resolve) => (device.child.exitCode !== null ? resolve() : device.child.on('exit', resolve)));
}

// The page's remote state; none while the page loads itself again.
const remoteState = (page) => page.evaluate(() => window.chessRemoteState && window.chessRemoteState())
  .catch((error) => {
    if (/context was destroyed|navigation/.test(error.message)) return null;
    throw error;
  });

// A page hosts the game of CODE and a window joins it by the page's link;
// both know of the other when this returns. The window is added to WINDOWS,
// for the caller's clean-up.
async function pageHostsWindowJoins({ browser, config, url, code, chess, signalPort, windows }) {
  const hostPage = await newPage(browser, config);
  await hostPage.goto(`${url}#host=${code}&side=1`);
  await hostPage.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: 30000 });
  const guest = startWindow(chess, 'window-guest', ['--join', `${url}#join=${code}`], signalPort, url);
  windows.push(guest);
  await windowOf(guest);
  await until('the window joins', () => /you play Player 2/.test(titleOf(guest)), 30000);
  await until('the page sees the window', async () => (await remoteState(hostPage))?.connected);
  return { hostPage, guest };
}

module.exports = { sleep, startWindow, until, xdotool, windowOf, windowPoint, windowClick, windowShows, titleOf,
                   newPage, stopWindow, remoteState, pageHostsWindowJoins };
