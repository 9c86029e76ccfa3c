// What the remote play test and its benchmark share: coturn on the network
// namespace's first address (tests/web/in_netns.sh), the page's remote
// configuration for a signalling server on this machine, and the servers'
// end.
'use strict';
const { spawn } = require('child_process');
const path = require('path');
const support = require('./support.js');
const { lineLimit, gameLimit } = require('../../web/make-remote-config.js');

const turnAddress = '10.231.0.1';

// coturn with one user, its log in the scratch directory.
function startTurn(secret) {
  return spawn('turnserver', ['--listening-ip', turnAddress, '--relay-ip', turnAddress, '--listening-port', '3478',
    '--lt-cred-mech', '--user', `chess:${secret}`, '--realm', 'chess.test', '--no-tls', '--no-dtls', '--no-cli',
    '--fingerprint', '--log-file', path.join(support.work, 'turn.log'), '--simple-log',
    '--pidfile', path.join(support.work, 'turn.pid')], { stdio: 'ignore' });
}

// remote-config.js for a signalling server on this machine, through the
// TURN relay only when `secret` is given (at `turnPort`, coturn's or a relay's
// in front of it).
function remoteConfig(signalPort, secret, turnPort = 3478) {
  const config = { signal: { host: '127.0.0.1', port: signalPort, path: '/' }, iceServers: [],
                   iceTransportPolicy: 'all', lineLimit: lineLimit(),
                   checkpointPart: gameLimit('remoteCheckpointPart') };
  if (secret) {
    config.iceServers = [{ urls: `turn:${turnAddress}:${turnPort}?transport=udp`, username: 'chess',
                           credential: secret }];
    config.iceTransportPolicy = 'relay';
  }
  return `window.chessRemoteConfig = ${JSON.stringify(config)};\n`;
}

function closeServers(...servers) {
  for (const server of servers) {
    server.closeAllConnections();
    server.close();
  }
}

// Chromium hides this machine's addresses behind mDNS names unless told not to.
const webrtcFlags = ['--disable-features=WebRtcHideLocalIpsWithMdns'];

// What the remote tests do with their two devices: `replayed(name, script)`
// is chess-replay's screen of a script.
function remotePlay(replayed) {
  const assert = require('assert/strict');
  const { settled, waitToShow, pagePoint, squareCentre, allSquares, wholeScreen } = support;

  async function newDevice(browser, options, config) {
    const context = await browser.newContext({ serviceWorkers: 'block', ...options });
    if (process.env.REMOTE_DEBUG)
      context.on('console', (line) => console.log(`[${options.viewport.width}] ${line.text()}`));
    await context.route('**/remote-config.js', (route) =>
      route.fulfill({ contentType: 'text/javascript', body: config }));
    return context;
  }

  // The two devices most remote tests play on: the host at a desk, the guest on a phone.
  async function deskAndPhone(browser, config) {
    return {
      hostContext: await newDevice(browser, { viewport: { width: 1024, height: 768 } }, config),
      guestContext: await newDevice(browser, { viewport: { width: 390, height: 844 }, hasTouch: true,
                                               isMobile: true, deviceScaleFactor: 2 }, config),
    };
  }

  const runningState = (page) => page.waitForFunction(() => document.body.dataset.state === 'running',
                                                      null, { timeout: 30000 });
  // The channel's state; null while the page loads (a guest whose lines no
  // longer agree with the host's, after the host's reload, loads again).
  const remoteState = (page) => page.evaluate(() => document.body.dataset.state === 'running' &&
    window.chessRemoteState ? window.chessRemoteState() : null).catch(() => null);

  // The host's stream, as a recording chess-replay plays.
  async function hostStream(host) {
    return host.evaluate(() => {
      const key = Object.keys(localStorage).find((name) => name.startsWith('chess-remote:'));
      return localStorage.getItem(key);
    });
  }

  // The game has taken in all it was given and waits for input: for a move
  // (it polls), or for the answer to its question.
  async function waiting(page) {
    if ((await remoteState(page))?.asking) {
      await page.waitForTimeout(200);
      return;
    }
    await settled(page);
  }

  // Both devices have taken in all the host has so far, and wait for input.
  async function bothSettled(host, guest) {
    for (const started = Date.now(); Date.now() - started < 20000;) {
      await waiting(host);
      const [h, g] = [await remoteState(host), await remoteState(guest)];
      // ... and the host has taken all the guest's input.
      if (g && h && g.connected && h.connected && g.loaded === h.lines && !g.unsent) {
        await waiting(guest);
        return;
      }
      await host.waitForTimeout(50);
    }
    assert.fail('the guest did not catch up with the host');
  }

  async function click(page, row, col, button) {
    const [x, y] = await pagePoint(page, ...squareCentre(row, col));
    await page.mouse.move(x, y);
    await page.mouse.down({ button });
    await page.mouse.up({ button });
    await page.mouse.move(x + 3, y);
  }

  async function tap(page, row, col) {
    await page.touchscreen.tap(...await pagePoint(page, ...squareCentre(row, col)));
  }

  // One move: the host clicks, the guest taps.
  async function move(devices, who, [fromRow, fromCol, toRow, toCol]) {
    const { host, guest } = devices;
    if (who === 'host') {
      await click(host, fromRow, fromCol, 'left');
      await bothSettled(host, guest);
      await click(host, toRow, toCol, 'right');
    } else {
      await tap(guest, fromRow, fromCol);
      await bothSettled(host, guest);
      await tap(guest, toRow, toCol);
    }
    await bothSettled(host, guest);
  }

  const script = support.movesScript;

  // The host plays with a mouse, and its canvas shows the pointer's arrow
  // (16 pixels high, at most 11 wide) where the stream last put the pointer,
  // which chess-replay's screenshot leaves out: the squares and text cells
  // under it are left out of the host's comparison.
  function besideArrow(stream, squares, cells) {
    const last = [...stream.matchAll(/pointer (\d+) (\d+)/g)].pop();
    const x = Math.floor(Number(last[1]) / 2), y = Number(last[2]);
    const clear = (x1, y1, x2, y2) => x2 <= x || x1 >= x + 11 || y2 <= y || y1 >= y + 16;
    return {
      squares: squares.filter(([row, col]) => clear(support.boardLeft + 20 * col, support.boardTop + 20 * row,
        support.boardLeft + 20 * col + 20, support.boardTop + 20 * row + 20)),
      cells: cells.flatMap(([row, first, last]) => {
        const kept = [];
        for (let column = first; column <= last; ++column)
          if (clear(8 * (column - 1), 8 * (row - 1), 8 * column, 8 * row)) kept.push([row, column, column]);
        return kept;
      }),
    };
  }

  // Both canvases as chess-replay shows the host's stream.
  async function bothShowStream(devices, name, squares = allSquares, cells = wholeScreen) {
    const stream = await hostStream(devices.host);
    const shot = replayed(name, stream);
    const host = besideArrow(stream, squares, cells);
    await waitToShow(devices.host, `${name}, the host`, shot, host.squares, host.cells);
    await waitToShow(devices.guest, `${name}, the guest`, shot, squares, cells);
    return shot;
  }

  // The host opens the page at `url` and starts a remote game as player 1:
  // the link for the other device.
  async function hostGame(host, url, beforeStart = async () => {}) {
    await host.goto(url);
    await runningState(host);
    await beforeStart();
    await host.locator('#remote-start').click();
    await host.locator('#message button[data-side="1"]').click();
    await host.waitForURL(/#host=[0-9a-f]{32}&side=1$/);
    await runningState(host);
    return host.locator('#remote-link').getAttribute('data-link');
  }

  // The guest opens the link, and the two are connected.
  async function joinGame(guest, link) {
    await guest.goto(link);
    await runningState(guest);
    await guest.waitForFunction(() => window.chessRemoteState().connected, null, { timeout: 30000 });
  }

  return { newDevice, deskAndPhone, runningState, remoteState, hostStream, waiting, bothSettled, click, tap, move,
           script, besideArrow, bothShowStream, hostGame, joinGame };
}

// Looks at the canvas at every frame; the times (ms of the clock both pages
// of one browser share) of the looks that found it changed.
function watchCanvas() {
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  let last = '';
  window.watchedChanges = [];
  const look = () => {
    const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
    let hash = 0;
    for (let i = 0; i < data.length; i += 4) hash = (Math.imul(hash, 31) + data[i] + data[i + 1] * 7) | 0;
    const now = String(hash);
    if (now !== last) window.watchedChanges.push(performance.timeOrigin + performance.now());
    last = now;
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
};

// `clicks` clicks on the host (player 1's pawn and knight chosen in turn: the
// panel names each), each timed from its mousedown to the first frame of the
// guest's canvas that changed (ms).
async function clickToOtherScreen(host, guest, clicks) {
  for (const page of [host, guest])
    if (!await page.evaluate(() => Boolean(window.watchedChanges))) await page.evaluate(watchCanvas);
  await host.evaluate(() => {
    if (window.watchedPresses) return;
    window.watchedPresses = [];
    document.addEventListener('mousedown', (event) =>
      window.watchedPresses.push(performance.timeOrigin + event.timeStamp), true);
  });
  const times = [];
  const pieces = [[6, 0], [7, 1]];
  for (let i = 0; i < clicks; ++i) {
    const [x, y] = await support.pagePoint(host, ...support.squareCentre(...pieces[i % 2]));
    await host.mouse.move(x, y);
    await support.settled(host);
    await support.settled(guest);
    const before = await guest.evaluate(() => window.watchedChanges.length);
    await host.mouse.down();
    await host.mouse.up();
    await guest.waitForFunction((n) => window.watchedChanges.length > n, before, { timeout: 30000 });
    const pressed = await host.evaluate(() => window.watchedPresses[window.watchedPresses.length - 1]);
    times.push(await guest.evaluate((n) => window.watchedChanges[n], before) - pressed);
    await host.mouse.move(x + 4, y + 4);
  }
  await support.settled(host);
  await support.settled(guest);
  return times;
}

// What a page may say while the other device is away (a reload, a cut): its
// signalling or its peer cannot be reached for a moment.
const awayMessages = /WebSocket|ERR_CONNECTION_REFUSED|peer-unavailable|Could not connect to peer/;

module.exports = { awayMessages, turnAddress, startTurn, remoteConfig, closeServers, webrtcFlags, remotePlay,
                   clickToOtherScreen, watchCanvas, percentile };
