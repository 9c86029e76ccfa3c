// A remote game on the network's address over plain http, where the page is
// not a secure context: the host's link names that address; copying it falls
// back to a selected text field; its QR code, decoded by zbarimg, opens the
// game on the guest, and a move from each side reaches the other screen; the
// sound plays without AudioWorklet, and the bar says that the page is neither
// installed nor kept for offline play. Run in a network namespace of its own
// (in_netns.sh), whose first veth address stands for the machine's.
//   node lan_test.js SITE_DIR CHESS_REPLAY DATA_DIR
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const path = require('path');
const { serve } = require('../../web/serve.js');
const { signal } = require('../../web/signal.js');
const support = require('./support.js');
const { awayMessages, turnAddress, closeServers, remotePlay, webrtcFlags } = require('./remote_support.js');

const [site, replay, data] = process.argv.slice(2);
if (!data) {
  console.error('usage: node lan_test.js SITE_DIR CHESS_REPLAY DATA_DIR');
  process.exit(2);
}
const replayed = (name, script) => support.replayed(replay, data, name, script);
const { deskAndPhone, bothSettled, move, script, besideArrow, hostStream, hostGame, joinGame } = remotePlay(replayed);
const address = turnAddress;  // the namespace's own network address

async function main() {
  const signalling = await signal(0, address);
  const signalPort = signalling.address().port;
  const server = await serve(site, 0, address, { connect: [`ws://${address}:${signalPort}`] });
  const url = `http://${address}:${server.address().port}/`;
  // The configuration scripts/web --lan writes: the signalling at the page's own host name.
  const config = execFileSync('node', [path.join(__dirname, '../../web/make-remote-config.js'), String(signalPort)],
                              { encoding: 'utf8' });
  const browser = await support.launch(webrtcFlags);
  const problems = [];
  const allowed = [awayMessages];
  try {
    const { hostContext, guestContext } = await deskAndPhone(browser, config);
    const devices = { host: await hostContext.newPage(), guest: null };
    const { host } = devices;
    support.watchProblems(host, problems, allowed);
    const link = await hostGame(host, url, async () =>
      assert.equal(await host.evaluate(() => window.isSecureContext), false, 'plain http on a network address'));
    assert.ok(link.startsWith(url + '#join='), `the link ${link} names the page's network address`);
    assert.equal(await host.locator('#remote-local-only').count(), 0, 'a network address opens elsewhere too');

    // No clipboard here: the link is shown, selected, to copy by hand.
    await host.locator('#remote-link').click();
    const field = host.locator('#bar #remote-link-text');
    assert.ok(await field.isVisible(), 'the link\'s field is shown');
    assert.equal(await field.inputValue(), link);
    assert.deepEqual(await host.evaluate(() => {
      const input = document.activeElement;
      return [input.id, input.selectionStart, input.selectionEnd, input.value.length];
    }), ['remote-link-text', 0, link.length, link.length], 'the whole link is selected');
    console.log('ok: without a clipboard the link is shown selected');

    // The sound plays without AudioWorklet, and the bar says what the page cannot do here.
    await host.waitForFunction(() => window.chessSound().state !== 'none' &&
      ![...document.querySelectorAll('#notice div')].some((line) => /sound/.test(line.textContent)), null,
                               { timeout: 15000 });
    const notices = await host.locator('#notice div').allTextContents();
    assert.ok(notices.some((line) => /cannot be installed or kept for offline play/.test(line)),
              `the bar says ${JSON.stringify(notices)}`);
    assert.ok(!notices.some((line) => /sound/.test(line)), `the bar says ${JSON.stringify(notices)}`);
    console.log('ok: the sound plays without AudioWorklet, and the bar says the page is not kept offline');

    // The QR code says the link.
    await host.locator('#remote-qr-show').click();
    const picture = path.join(support.work, 'link-qr.png');
    await host.locator('#remote-qr').screenshot({ path: picture });
    const decoded = execFileSync('zbarimg', ['--quiet', '--raw', picture], { encoding: 'utf8' }).trim();
    assert.equal(decoded, link, 'the QR code says the link');
    await host.locator('#remote-qr-close').click();
    console.log('ok: zbarimg reads the link in its QR code');

    devices.guest = await guestContext.newPage();
    const { guest } = devices;
    support.watchProblems(guest, problems, allowed);
    await joinGame(guest, decoded);
    await bothSettled(host, guest);
    const opening = [[6, 4, 4, 4], [1, 4, 3, 4]];
    await move(devices, 'host', opening[0]);
    await move(devices, 'guest', opening[1]);
    const shot = replayed('lan-opening', script(opening));
    const onHost = besideArrow(await hostStream(host), support.allSquares, []).squares;
    await support.waitToShow(host, 'the opening on the host', shot, onHost);
    await support.waitToShow(guest, 'the opening on the guest', shot, support.allSquares);
    console.log('ok: the guest opened the QR code\'s link, and a move from each side reached the other');
    assert.deepEqual(problems, [], 'the pages reported errors');
  } finally {
    await browser.close();
    closeServers(server, signalling);
  }
}

main().then(() => {
  console.log('A remote game on the network\'s address plays fully over plain http.');
  process.exit(0);
}, (error) => {
  console.error(error.stack || error.message);
  process.exit(1);
});
