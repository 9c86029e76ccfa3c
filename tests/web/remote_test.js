// Remote play: two Chromium pages, one the host with a mouse, one the guest on
// a phone by taps, each playing one side over a WebRTC data channel. A short
// game to its end and the play-again answer from both, both canvases equal to
// chess-replay's screen of the host's stream; a third device told the game is
// full; the guest and then the host reloaded mid-game catch up; the guest
// frozen (a phone asleep), the host says "waiting for the other player" and
// both catch up after; a hostile guest's messages refused. With `relay` the
// browsers may only use the TURN relay (coturn), and a shorter game is played.
// Run inside a network namespace of its own (in_netns.sh): its veth pair gives
// Chromium the ICE candidates it gathers on no loopback.
//   node remote_test.js SITE_DIR CHESS_REPLAY DATA_DIR [direct|relay]
'use strict';
const assert = require('assert/strict');
const { serve } = require('../../web/serve.js');
const { signal } = require('../../web/signal.js');
const support = require('./support.js');
const { awayMessages, startTurn, remoteConfig, closeServers, remotePlay, webrtcFlags } = require('./remote_support.js');
const { waitToShow, allSquares, wholeScreen } = support;

const [site, replay, data, mode = 'direct'] = process.argv.slice(2);
if (!data || !['direct', 'relay'].includes(mode)) {
  console.error('usage: node remote_test.js SITE_DIR CHESS_REPLAY DATA_DIR [direct|relay]');
  process.exit(2);
}
const replayed = (name, script) => support.replayed(replay, data, name, script);
const relaySecret = 'relay-secret';
const { newDevice, deskAndPhone, runningState, remoteState, hostStream, bothSettled, click, tap, move, script,
  besideArrow, bothShowStream, hostGame } = remotePlay(replayed);

async function main() {
  const turn = mode === 'relay' ? startTurn(relaySecret) : null;
  const signalling = await signal(0, '127.0.0.1');
  const server = await serve(site, 0, '127.0.0.1', { connect: [`ws://127.0.0.1:${signalling.address().port}`] });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const config = remoteConfig(signalling.address().port, mode === 'relay' ? relaySecret : null) +
    (process.env.REMOTE_DEBUG ? 'window.chessRemoteDebug = 3;\n' : '');
  const browser = await support.launch(webrtcFlags);
  const problems = [];
  const allowed = [awayMessages];
  try {
    const { hostContext, guestContext } = await deskAndPhone(browser, config);
    const devices = { host: await hostContext.newPage(), guest: null };
    const { host } = devices;
    support.watchProblems(host, problems, allowed);
    const link = await hostGame(host, url);
    assert.match(link, /#join=[0-9a-f]{32}$/, 'the link carries a code of 128 bits');
    assert.match(await host.locator('#remote-local-only').textContent(), /^Only this computer can open this link/,
                 'a link to 127.0.0.1 says that it opens only here');

    devices.guest = await guestContext.newPage();
    const { guest } = devices;
    support.watchProblems(guest, problems, allowed);
    await guest.goto(link);
    await runningState(guest);
    await guest.waitForFunction(() => window.chessRemoteState().connected, null, { timeout: 20000 });
    assert.equal((await remoteState(guest)).side, 2, 'the guest plays player 2');
    await bothSettled(host, guest);
    console.log(`ok: the guest joined by the link (${mode})`);

    // Moves from both sides; the side not to move is refused.
    const opening = [[6, 5, 5, 5], [1, 4, 3, 4]];
    await tap(guest, 1, 4);  // player 1 is to move: the guest's tap does nothing
    await move(devices, 'host', opening[0]);
    await move(devices, 'guest', opening[1]);
    const afterOpening = replayed('opening', script(opening));
    const boardOnHost = besideArrow(await hostStream(host), allSquares, []).squares;
    await waitToShow(host, 'two moves on the host', afterOpening, boardOnHost);
    await waitToShow(guest, 'two moves on the guest', afterOpening, allSquares);
    await bothShowStream(devices, 'two-moves');
    console.log('ok: a move from each device, both screens as chess-replay shows the stream');

    const route = await host.evaluate(() => window.chessRemoteRoute());
    assert.equal(route, mode === 'relay' ? 'relay' : 'host', 'the route the channel took');
    if (mode === 'relay') {
      console.log('Remote play works over the TURN relay.');
      return;
    }

    // A third device is told the game is full.
    const third = await (await newDevice(browser, { viewport: { width: 800, height: 600 } }, config)).newPage();
    await third.goto(link);
    await third.waitForFunction(() => document.body.dataset.state === 'failed', null, { timeout: 20000 });
    assert.match(await third.locator('#message').textContent(), /This game is full/);
    await third.close();
    console.log('ok: a third device is told the game is full');

    // The guest reloads, then the host, and the game goes on.
    await move(devices, 'host', [6, 6, 4, 6]);
    await guest.reload();
    await runningState(guest);
    await bothSettled(host, guest);
    await bothShowStream(devices, 'guest-reloaded', allSquares, []);
    // It began at the host's checkpoint of the last move, and was sent only the lines after it.
    const reloaded = await remoteState(guest);
    assert.ok(reloaded.base > 0 && reloaded.received.checkpoints === 1, `the guest began at a checkpoint: ${JSON.stringify(reloaded)}`);
    assert.ok(reloaded.received.lines <= reloaded.lines - reloaded.base, 'the guest was sent none of the lines before it');
    await host.reload();
    await runningState(host);
    await guest.waitForFunction(() => window.chessRemoteState().connected, null, { timeout: 20000 });
    await bothSettled(host, guest);
    await bothShowStream(devices, 'host-reloaded', allSquares, []);
    console.log('ok: the guest reloaded, then the host, and both catch up');

    // The guest's page stopped (its scripts paused, as a phone asleep): the
    // host says it waits for it, and the guest catches up once it goes on.
    const cdp = await guestContext.newCDPSession(guest);
    await cdp.send('Debugger.enable');
    await cdp.send('Debugger.pause');
    const lost = Date.now();
    await host.waitForFunction(() => !window.chessRemoteState().connected, null, { timeout: 5000 });
    const waitingText = await host.locator('#remote-status').textContent();
    assert.match(waitingText, /Waiting for the other player/);
    console.log(`ok: the host says "waiting for the other player" ${Date.now() - lost} ms after the guest stopped`);
    await host.waitForTimeout(1000);
    await cdp.send('Debugger.resume');
    await cdp.send('Debugger.disable');
    await guest.waitForFunction(() => window.chessRemoteState().connected, null, { timeout: 20000 });
    await host.waitForFunction(() => window.chessRemoteState().connected, null, { timeout: 20000 });
    // Check: the queen to h4 (row 4, column 7), typed in the guest's move
    // field as players write it; both devices hear it.
    await guest.evaluate(() => {
      document.getElementById('move').value = 'Qh4+';
      document.getElementById('move-form').requestSubmit();
    });
    for (const [device, name] of [[guest, 'the guest'], [host, 'the host']]) {
      await device.waitForFunction(() => /Player 2: queen d8 to h4\.Check\.Player 1 to move\./
        .test(document.getElementById('said').textContent), null, { timeout: 20000 })
        .catch(async () => assert.fail(`${name} heard ${await device.locator('#said').textContent()}`));
    }
    await bothSettled(host, guest);
    await bothShowStream(devices, 'check', allSquares, []);
    console.log('ok: contact lost and regained, and the game goes on; a move typed on the guest, heard on both');

    // A hostile guest: malformed, huge, of another kind, out of turn.
    const refusedBefore = (await remoteState(host)).refused;
    await guest.evaluate(() => {
      const send = window.chessRemoteSendRaw;
      send('{not json');
      send('x'.repeat(200000));
      send(JSON.stringify({ k: 'input', line: 'left 9 9' }));
      send(JSON.stringify({ k: 'input', line: 'at 1 key n' }));
      send(JSON.stringify({ k: 'input', line: 'pointer 99999 1' }));
      send(JSON.stringify({ k: 'input', line: 'shot ../../x' }));
      send(JSON.stringify({ k: 'input', line: 'pointer 300 100\n buttons 1' }));
      send(JSON.stringify({ k: 'input', line: 'buttons 1' }));  // out of turn: player 1 is to move
      send(JSON.stringify({ k: 'input', line: 'key q' }));
      send(JSON.stringify({ k: 'input', line: 'y'.repeat(300) }));
    });
    await host.waitForFunction((n) => {
      const r = window.chessRemoteState().refused;
      return r.unreadable + r.notNow + r.oversized >= n + 10;
    }, refusedBefore.unreadable + refusedBefore.notNow + refusedBefore.oversized, { timeout: 10000 });
    await bothSettled(host, guest);
    await bothShowStream(devices, 'after-hostile', allSquares, []);
    console.log('ok: a hostile guest\'s messages are refused, and both screens still agree');

    // Checkpoint parts a running guest cannot take (out of place, too many,
    // too large, a whole one damaged) are refused and counted; it plays on.
    await host.evaluate(() => {
      const part = (fields) => window.chessRemoteSendRaw(JSON.stringify({
        k: 'checkpoint', game: 'at 0.000 # start x', at: 9, hash: 1, line: 'at 1.000 buttons 0', side: 2, part: 0,
        parts: 1, sum: 0, data: 'QUJD', ...fields }));
      part({ part: 5 });
      part({ parts: 1e9 });
      part({ data: 'Q'.repeat(200000) });
      part({ sum: 1 });
    });
    await guest.waitForFunction(() => window.chessRemoteState().refused.checkpoint === 3 &&
                                window.chessRemoteState().refused.oversized === 1, null, { timeout: 10000 });
    await bothSettled(host, guest);
    await bothShowStream(devices, 'after-hostile-parts', allSquares, []);
    console.log('ok: hostile checkpoint parts are refused and counted, and both screens still agree');

    // A guest whose game goes out of step (here: a new game pushed into its
    // game, which the host never started) sees its board differ from the
    // host's, plays the stream again from the start, and agrees again.
    // (A move first, which ends what is left of the last click, so that the
    // key is not taken as part of it; and a heartbeat past both, since the
    // stream is known whole only before its latest time.)
    await guest.evaluate(() => {
      for (const line of ['at 99999.000 pointer 100 100', 'at 99999.100 key n']) {
        const bytes = new TextEncoder().encode(line);
        const memory = Module._malloc(bytes.length + 1);
        Module.HEAPU8.set(bytes, memory);
        Module.HEAPU8[memory + bytes.length] = 0;
        Module._webRemoteLine(memory);
        Module._free(memory);
      }
      Module._webRemoteKnown(100004000);
    });
    await guest.waitForFunction(() => window.chessRemoteState && window.chessRemoteState().outOfStep === 1,
                                null, { timeout: 20000 });
    await runningState(guest);
    await guest.waitForFunction(() => window.chessRemoteState().connected, null, { timeout: 20000 });
    await bothSettled(host, guest);
    await bothShowStream(devices, 'back-in-step', allSquares, []);
    assert.ok((await remoteState(guest)).base > 0, 'the guest out of step began again at the host\'s checkpoint');
    console.log('ok: a guest out of step sees it by the boards\' digests and plays the stream again');

    // The end: player 1 gives up with Esc from the host, which asks to play
    // again with Y; the guest's Yes agrees, and a new game starts on both.
    await host.focus('#screen');  // the game's keys are the game's while it has the focus
    await host.keyboard.press('Escape');
    await guest.waitForFunction(() => !document.getElementById('answers').hidden, null, { timeout: 10000 });
    await bothSettled(host, guest);
    await bothShowStream(devices, 'given-up');
    // At the question it is nobody's turn, on either bar.
    for (const page of [host, guest])
      await page.waitForFunction(() => !/turn/.test(document.getElementById('remote-status').textContent),
                                 null, { timeout: 10000 });
    await host.keyboard.press('y');
    await guest.waitForFunction(() => window.chessRemoteState().asks[0] === 2, null, { timeout: 10000 });
    assert.match(await guest.locator('#remote-status').textContent(), /will play again/);
    assert.equal(await guest.evaluate(() => document.getElementById('answers').hidden), false,
                 'one Yes alone does not start a new game');
    await guest.locator('#answers button[data-key="y"]').tap();
    await host.waitForFunction(() => document.getElementById('answers').hidden, null, { timeout: 10000 });
    await runningState(guest);
    await guest.waitForFunction(() => window.chessRemoteState().connected, null, { timeout: 20000 });
    await bothSettled(host, guest);
    const start = replayed('start', '');
    await waitToShow(host, 'the new game on the host', start, allSquares);
    await waitToShow(guest, 'the new game on the guest', start, allSquares);
    await bothShowStream(devices, 'played-again', allSquares, []);
    console.log('ok: given up, both answer Yes, and a new game starts on both');
    assert.equal((await remoteState(guest)).outOfStep, 1, 'the boards\' digests agreed but for that once');
    assert.deepEqual(problems, [], 'the pages reported errors');
  } catch (error) {
    if (process.env.REMOTE_DEBUG) {
      for (const page of browser.contexts().flatMap((context) => context.pages()))
        await page.screenshot({ path: `/tmp/remote-${page.viewportSize().width}.png` }).catch(() => {});
      for (const page of browser.contexts().flatMap((context) => context.pages()))
        console.log(await page.evaluate(() => [window.chessRemoteState(), Object.entries(localStorage).map(([k, v]) => k + ':' + v.slice(-2000))]).catch(() => ''));
    }
    throw error;
  } finally {
    await browser.close();
    closeServers(server, signalling);
    if (turn) turn.kill();
  }
}

// The signalling server's timers would keep the process alive.
main().then(() => {
  console.log('Remote play works.');
  process.exit(0);
}, (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
