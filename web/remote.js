// Remote play: two people, each on their own device, over a WebRTC data channel
// between the two browsers. The device that made the link keeps the game (the
// host): its game runs live and takes the input of both; every line of its
// journal goes to the other device (the guest) with its time, and the guest's
// game follows that stream as a replay does, so both show the same screen.
// The pages find each other through the PeerJS signalling server that
// scripts/web starts (remote-config.js says where, and which ICE servers to
// use: none unless configured). The link's code is 128 random bits; a third
// device that opens it is told the game is full. Both sides send a heartbeat
// four times a second, and say "waiting for the other player" when the other
// has been silent for 2 s; a guest then connects again, and catches up.
//
// What each device may do: the side to move chooses and places; Esc gives up
// from either device; N (a new game) and Y (play again) need both devices, the
// first asks and the other's same key agrees; N at the question ends the game
// on both.
'use strict';

(function () {
  const config = window.chessRemoteConfig || {};
  const params = new URLSearchParams(location.hash.slice(1));
  const codePattern = /^[0-9a-f]{32}$/;
  const role = codePattern.test(params.get('host') || '') ? 'host'
    : codePattern.test(params.get('join') || '') ? 'guest' : null;
  const code = role === 'host' ? params.get('host') : params.get('join');
  const hostId = role && 'chess-' + code;
  const journalKey = role && 'chess-remote:' + code;
  const roleKey = role && `chess-remote-${role}:${code}`;
  // The longest line either device sends, the game's own limit (from
  // remote-config.js), and messages longer than these are refused unread: a
  // guest's are one line each (its hello carries one, the game's first), a
  // host's at most a batch of its stream; a line's characters may double in
  // JSON.
  const lineLimit = Number.isInteger(config.lineLimit) ? config.lineLimit : 0;
  const batchLines = 500;
  const limit = { fromGuest: 2 * lineLimit + 256, fromHost: batchLines * (2 * lineLimit + 4) + 256 };
  const beatMs = 250, lostMs = 2000, reconnectMs = 3000, retryMs = 1000;
  const header = '# chess --record, a remote game\n';
  const names = { 1: 'Player 1 (grey)', 2: 'Player 2 (red)' };

  const stored = {
    get(key) { try { return localStorage.getItem(key); } catch (error) { return null; } },
    set(key, value) { try { localStorage.setItem(key, value); } catch (error) { /* kept in memory */ } },
    json(key) { try { return JSON.parse(this.get(key) || 'null'); } catch (error) { return null; } },
  };

  function randomHex(bytes) {
    const values = crypto.getRandomValues(new Uint8Array(bytes));
    return Array.from(values, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // A short hash of a line added to the one before (FNV-1a), so that two
  // devices can tell whether their streams agree up to a line.
  function chain(before, line) {
    let hash = before >>> 0;
    for (let i = 0; i < line.length; ++i) hash = Math.imul(hash ^ line.charCodeAt(i), 16777619) >>> 0;
    return hash;
  }

  // ------------------------------------------------------------ state

  const me = role === 'host' ? { side: params.get('side') === '2' ? 2 : 1 }
    : { side: 0, ...(stored.json(roleKey) || {}) };
  if (role === 'guest' && !me.token) me.token = randomHex(16);
  const other = () => (me.side === 1 ? 2 : 1);
  // The stream of the game: its lines (the first names the game), with their hashes.
  const stream = { lines: [], hashes: [] };
  function streamAdd(line) {
    stream.hashes.push(chain(stream.hashes.length ? stream.hashes[stream.hashes.length - 1] : 2166136261, line));
    stream.lines.push(line);
  }
  function streamReset(lines) {
    stream.lines = [];
    stream.hashes = [];
    for (const line of lines) streamAdd(line);
  }
  const gameOf = () => stream.lines[0] || '';
  let connection = null, peer = null;
  let lastHeard = 0, connected = false, full = false;
  let loaded = -1;  // a guest: how many lines its game read at its start
  let asks = [0, 0];  // the host's question to both: [what, side]
  const refused = { unreadable: 0, notNow: 0, oversized: 0 };
  let bar = null;

  if (role === 'guest') {
    const text = stored.get(journalKey) || '';
    streamReset(text.split('\n').filter((line) => line.startsWith('at ')));
  }

  function keepGuest() {
    stored.set(roleKey, JSON.stringify({ token: me.token, side: me.side }));
    stored.set(journalKey, header + stream.lines.map((line) => line + '\n').join(''));
  }

  const running = () => document.body.dataset.state === 'running' && window.Module &&
    typeof window.Module._malloc === 'function';

  // Calls the game's `name` with one line of text (ccall would hand back a
  // promise while the game sleeps).
  function withLine(name, line) {
    const bytes = new TextEncoder().encode(line);
    const memory = window.Module._malloc(bytes.length + 1);
    window.Module.HEAPU8.set(bytes, memory);
    window.Module.HEAPU8[memory + bytes.length] = 0;
    try {
      return window.Module['_' + name](memory);
    } finally {
      window.Module._free(memory);
    }
  }

  // ------------------------------------------------------------ the channel

  function iceConfig() {
    return { iceServers: Array.isArray(config.iceServers) ? config.iceServers : [],
             iceTransportPolicy: config.iceTransportPolicy === 'relay' ? 'relay' : 'all' };
  }

  function newPeer(id) {
    const signal = config.signal || {};
    return new window.peerjs.Peer(id, {
      host: signal.host || location.hostname, port: signal.port || 8001, path: signal.path || '/',
      secure: !!signal.secure, key: 'chess', config: iceConfig(), debug: window.chessRemoteDebug || 0,
    });
  }

  function send(message) {
    if (connection && connection.open) {
      try {
        connection.send(JSON.stringify(message));
      } catch (error) {
        console.warn('remote play: ' + error.message);
      }
    }
  }

  function heard() {
    lastHeard = performance.now();
    if (!connected) {
      connected = true;
      show();
    }
  }

  // The message, or null when it is refused unread.
  function parsed(data, most) {
    if (typeof data !== 'string' || data.length > most) {
      ++refused.oversized;
      return null;
    }
    try {
      const message = JSON.parse(data);
      if (message && typeof message === 'object' && typeof message.k === 'string') return message;
    } catch (error) { /* refused below */ }
    ++refused.unreadable;
    return null;
  }

  // ------------------------------------------------------------ the host

  function hostStart() {
    peer = newPeer(hostId);
    peer.on('error', (error) => {
      // The id is still held by this page's last load (a reload), or the
      // server is away: try again.
      if (['unavailable-id', 'network', 'server-error', 'socket-error', 'socket-closed'].includes(error.type))
        setTimeout(() => { if (peer.destroyed) hostStart(); else if (peer.disconnected) peer.reconnect(); }, retryMs);
      if (error.type === 'unavailable-id') peer.destroy();
    });
    peer.on('disconnected', () => setTimeout(() => { if (!peer.destroyed) peer.reconnect(); }, retryMs));
    peer.on('connection', (incoming) => {
      incoming.on('data', (data) => hostHears(incoming, data));
      incoming.on('close', () => { if (incoming === connection) connection = null; });
    });
  }

  function hostHears(from, data) {
    const message = parsed(data, limit.fromGuest);
    if (!message) return;
    if (message.k === 'hello') {
      const bound = stored.get(roleKey);
      if (typeof message.token !== 'string' || !codePattern.test(message.token) ||
          (bound && bound !== message.token)) {
        from.send(JSON.stringify({ k: 'full' }));
        setTimeout(() => from.close(), 500);
        return;
      }
      stored.set(roleKey, message.token);
      if (connection && connection !== from) connection.close();
      connection = from;
      heard();
      welcome(message);
      return;
    }
    if (from !== connection) return;
    heard();
    if (message.k === 'input') {
      if (typeof message.line !== 'string' || message.line.length > lineLimit) {
        ++refused.unreadable;
        return;
      }
      const verdict = running() ? withLine('webRemoteInput', message.line) : 2;
      if (verdict === 1) ++refused.unreadable;
      if (verdict === 2) ++refused.notNow;
    }
  }

  // The guest's stream from where it agrees with this one, in batches.
  function welcome(hello) {
    let from = 0;
    const have = Number.isInteger(hello.have) ? hello.have : 0;
    if (hello.game === gameOf() && have > 0 && have <= stream.lines.length &&
        hello.hash === stream.hashes[have - 1])
      from = have;
    const lines = stream.lines.slice(from);
    for (let i = 0; i === 0 || i < lines.length; i += batchLines)
      send({ k: 'lines', game: gameOf(), side: other(), from: from + i, lines: lines.slice(i, i + batchLines) });
  }

  // A line of this device's journal (from the game): the stream goes on.
  // A beat follows each line at once: the guest knows the stream whole only
  // before the latest time it was told (an event at that time may have others
  // beside it still to come), so without it the line's event would wait for
  // the next heartbeat.
  let soonBeat = 0;
  function hostStream(line) {
    if (/^at 0\.000 # start /.test(line)) streamReset([line]);
    else streamAdd(line);
    send({ k: 'lines', game: gameOf(), side: other(), from: stream.lines.length - 1, lines: [line] });
    if (!soonBeat) soonBeat = setTimeout(() => { soonBeat = 0; hostBeat(); }, 2);
  }

  function hostBeat() {
    const at = running() ? window.Module._webRemoteTime() : -1;
    send({ k: 'beat', game: gameOf(), at, asks, count: stream.lines.length, board: quietBoard() });
  }

  // The board's digest, when the game has polled twice with nothing pending
  // since the stream last grew, no line since the last beat (else null): the
  // two devices' digests at the same line must agree. Counted from the
  // stream's last line, not from the last beat, as a game that waits long
  // for input polls about once a second.
  let quiet = { polls: -1, lines: -1 };
  function quietBoard() {
    const polls = window.chessIdlePolls ? window.chessIdlePolls() : 0;
    const lines = role === 'host' ? stream.lines.length : loaded;
    if (lines !== quiet.lines) quiet = { polls, lines };
    const still = running() && polls >= quiet.polls + 2;
    return still ? window.Module._webRemoteDigest() : null;
  }

  // A guest whose board differs from the host's at the same line, beat after
  // beat, is out of step: it plays the stream again from the start.
  const outOfStepBeats = 3;
  let differing = 0;
  function compareBoards(hostBoard) {
    const mine = quietBoard();
    if (hostBoard === null || mine === null) return;
    differing = mine === hostBoard ? 0 : differing + 1;
    if (differing === outOfStepBeats) {
      console.warn('remote play: this device\'s board differs from the other\'s: playing the game again');
      stored.set(roleKey + ':out-of-step', String(Number(stored.get(roleKey + ':out-of-step') || 0) + 1));
      location.reload();
    }
  }

  // ------------------------------------------------------------ the guest

  let ready = null, readyDone = null, readyFailed = null;

  function guestStart() {
    peer = newPeer('chess-' + randomHex(16));
    peer.on('open', () => guestConnect());
    peer.on('error', (error) => {
      if (error.type === 'peer-unavailable') return;  // the host is away: the beat tries again
      if (['network', 'server-error', 'socket-error', 'socket-closed'].includes(error.type))
        setTimeout(() => { if (!peer.destroyed && peer.disconnected) peer.reconnect(); }, retryMs);
    });
    peer.on('disconnected', () => setTimeout(() => { if (!peer.destroyed) peer.reconnect(); }, retryMs));
  }

  let connectedAt = 0;
  function guestConnect() {
    if (full || !peer || peer.disconnected || peer.destroyed) return;
    if (connection) connection.close();
    connectedAt = performance.now();
    const outgoing = peer.connect(hostId, { serialization: 'raw', reliable: true });
    connection = outgoing;
    outgoing.on('open', () => {
      if (outgoing !== connection) return;
      const have = stream.lines.length;
      send({ k: 'hello', token: me.token, game: gameOf(), have, hash: have ? stream.hashes[have - 1] : 0 });
    });
    outgoing.on('data', (data) => { if (outgoing === connection) guestHears(data); });
  }

  function guestHears(data) {
    const message = parsed(data, limit.fromHost);
    if (!message) return;
    heard();
    if (message.k === 'full') {
      full = true;
      if (readyFailed) readyFailed(new Error('full'));
      show();
      return;
    }
    if (message.k === 'lines' && Array.isArray(message.lines) && Number.isInteger(message.from)) {
      if (me.side === 0 && (message.side === 1 || message.side === 2)) me.side = message.side;
      const lines = message.lines.filter((line) => typeof line === 'string' && line.length <= lineLimit);
      if (message.game === gameOf() && message.from === stream.lines.length) {
        for (const line of lines) streamAdd(line);
        keepGuest();
        feed();
      } else if (message.from === 0 && lines.length && lines[0] !== gameOf()) {
        // Another game (played again, or this device's copy no longer agrees):
        // it starts again from the host's.
        streamReset(lines);
        keepGuest();
        if (loaded >= 0) location.reload();
      } else if (message.from === 0 && message.game === gameOf()) {
        streamReset(lines);
        keepGuest();
        if (loaded >= 0) location.reload();
      } else if (message.from > stream.lines.length) {
        send({ k: 'hello', token: me.token, game: gameOf(), have: stream.lines.length,
               hash: stream.lines.length ? stream.hashes[stream.lines.length - 1] : 0 });
      }
      if (readyDone && stream.lines.length && me.side) readyDone();
      show();
    } else if (message.k === 'beat') {
      if (Array.isArray(message.asks)) asks = message.asks;
      if (running() && message.game === gameOf() && Number.isFinite(message.at) && message.at >= 0 &&
          message.count === stream.lines.length) {
        window.Module._webRemoteKnown(message.at);
        if (loaded === stream.lines.length) compareBoards(message.board ?? null);
      }
      show();
    }
  }

  // The lines the game has not had yet.
  function feed() {
    if (loaded < 0 || !running()) return;
    while (loaded < stream.lines.length) {
      const verdict = withLine('webRemoteLine', stream.lines[loaded]);
      if (verdict !== 0) {
        ++refused.unreadable;
        console.warn(`remote play: the host's line ${loaded} is refused (${verdict}): ${stream.lines[loaded]}`);
      }
      ++loaded;
    }
  }

  // ------------------------------------------------------------ both

  function beat() {
    if (role === 'host') hostBeat();
    else send({ k: 'beat' });
    if (connected && performance.now() - lastHeard > lostMs) {
      connected = false;
      show();
    }
    if (role === 'guest' && !connected && !full && peer && !peer.disconnected &&
        performance.now() - connectedAt > reconnectMs)
      guestConnect();
    if (role === 'guest') feed();
    show();
  }

  // ------------------------------------------------------------ the bar

  function link() {
    return location.href.split('#')[0] + '#join=' + code;
  }

  function element(tag, text, attributes = {}) {
    const node = document.createElement(tag);
    if (text) node.textContent = text;
    Object.assign(node, attributes);
    return node;
  }

  let shownText = '';
  function show() {
    if (!bar || !role) return;
    // While the game asks its question (after a game's end, or Esc) it is
    // nobody's turn.
    const asking = running() && window.Module._webRemoteAsking && window.Module._webRemoteAsking() === 1;
    const turn = running() && !asking && window.Module._webRemoteTurn ? window.Module._webRemoteTurn() : 0;
    const parts = [];
    if (full) parts.push('This game is full: two devices play it already.');
    else {
      if (me.side) parts.push(`You play ${names[me.side]}.`);
      if (turn) parts.push(turn === me.side ? 'Your turn.' : `${names[turn].split(' (')[0]}'s turn.`);
      parts.push(connected ? 'The other player is connected.' : 'Waiting for the other player…');
      if (asks[0] === 1) parts.push(asks[1] === me.side ? 'You asked for a new game: the other player agrees with N.'
        : 'The other player asks for a new game: N agrees.');
      if (asks[0] === 2) parts.push(asks[1] === me.side ? 'You will play again: waiting for the other player\'s answer.'
        : 'The other player will play again: Y agrees, N ends the game.');
    }
    const text = parts.join(' ');
    if (text === shownText) return;
    shownText = text;
    status.textContent = text;
    Object.assign(bar.dataset, { connected: connected ? 'yes' : 'no', turn: String(turn) });
  }

  const status = element('span', '', { id: 'remote-status' });

  function invite() {
    const dialog = document.getElementById('message');
    dialog.replaceChildren(element('div', 'Play with someone far away: which side do you play? ' +
      'The page then gives you a link to send to the other player.'));
    for (const side of [1, 2]) {
      const button = element('button', side === 1 ? 'Player 1 (grey, moves first)' : 'Player 2 (red)',
                             { type: 'button' });
      button.dataset.side = String(side);
      button.addEventListener('click', () => {
        location.hash = `host=${randomHex(16)}&side=${side}`;
        location.reload();
      });
      dialog.append(' ', button);
    }
    const cancel = element('button', 'Cancel', { type: 'button' });
    cancel.addEventListener('click', () => { dialog.hidden = true; });
    dialog.append(' ', cancel);
    dialog.hidden = false;
  }

  function placeBar() {
    bar = document.getElementById('remote');
    if (!bar) return;
    if (!role) {
      const start = element('button', 'Remote game', { type: 'button', id: 'remote-start',
                                                       title: 'Play with someone far away, each on their own device' });
      start.addEventListener('click', invite);
      bar.replaceChildren(start);
      bar.hidden = false;
      return;
    }
    const children = [status];
    if (role === 'host') {
      const copy = element('button', 'Copy the link for the other player', { type: 'button', id: 'remote-link' });
      copy.dataset.link = link();
      copy.addEventListener('click', () => {
        navigator.clipboard?.writeText(link()).then(() => { copy.textContent = 'Link copied'; },
          () => { window.prompt('The link for the other player:', link()); });
      });
      children.push(copy);
    }
    const leave = element('button', 'Leave', { type: 'button', id: 'remote-leave',
                                               title: 'Back to the game at this device' });
    leave.addEventListener('click', () => {
      location.hash = '';
      location.reload();
    });
    children.push(leave);
    bar.replaceChildren(...children);
    bar.hidden = false;
    show();
  }

  // ------------------------------------------------------------ the page's hooks

  window.chessRemote = {
    role,
    // The key of this device's journal in the browser's storage.
    journalKey: () => journalKey,
    // Resolves once the game may start: at once but for a guest that has
    // no game yet, which waits for the host's; rejects when the game is full.
    ready() {
      if (role !== 'guest' || (stream.lines.length && me.side)) return Promise.resolve();
      if (!ready) ready = new Promise((done, failed) => { readyDone = done; readyFailed = failed; });
      return ready;
    },
    // Called when the page is ready for the channel (the bar is there).
    start() {
      placeBar();
      if (!role) return;
      if (!window.peerjs) {
        status.textContent = 'Remote play cannot start: its file peerjs.js did not load.';
        return;
      }
      if (!lineLimit) {
        status.textContent = 'Remote play cannot start: its file remote-config.js did not load.';
        return;
      }
      if (role === 'host') hostStart();
      else guestStart();
      setInterval(beat, beatMs);
    },
    // The game's side (Module.chess).
    hooks: {
      remoteMode() {
        if (!role) return 0;
        loaded = stream.lines.length;
        return (role === 'host' ? 10 : 20) + (me.side || 1);
      },
      remoteSend(line) { send({ k: 'input', line }); },
      remoteStream(line) { hostStream(line); },
      remoteAsks(what, side) {
        asks = [what, side];
        show();
      },
    },
    // A remote game in which the other device's side is to move (a tap then
    // does nothing, and the next one still chooses).
    notYourTurn: () => !!role && running() && !!me.side && window.Module._webRemoteTurn() !== me.side,
    fullMessage: 'This game is full: two devices play it already. Ask the player who sent you the link for a new one.',
  };

  // For the tests and the curious: the state of the channel, and a way to
  // send any message (a device's user can always send whatever they like).
  window.chessRemoteState = () => ({ role, side: me.side, connected, full, lines: stream.lines.length,
                                     asking: running() && window.Module._webRemoteAsking() === 1,
                                     loaded, refused: { ...refused }, asks: [...asks],
                                     outOfStep: Number(stored.get(roleKey + ':out-of-step') || 0) });
  // The kind of this device's end of the route the channel took: "host"
  // (direct), "relay" (through the TURN server), or null.
  window.chessRemoteRoute = async () => {
    const connectionOfPeer = connection && connection.peerConnection;
    if (!connectionOfPeer) return null;
    const stats = await connectionOfPeer.getStats();
    let pair = null;
    stats.forEach((report) => {
      if (report.type === 'transport' && report.selectedCandidatePairId) pair = stats.get(report.selectedCandidatePairId);
    });
    const local = pair && stats.get(pair.localCandidateId);
    return local ? local.candidateType : null;
  };
  window.chessRemoteSendRaw = (text) => { if (connection && connection.open) connection.send(text); };
})();
