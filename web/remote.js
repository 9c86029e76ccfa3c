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
  // A host's checkpoint goes in parts of at most this many characters (of
  // its base64 text), each numbered, the whole with its sum; a checkpoint in
  // more parts than `partsMost` is none of this game's (4 MiB at most).
  const partSize = Number.isInteger(config.checkpointPart) && config.checkpointPart > 0
    ? config.checkpointPart : 12000;
  const partsMost = Math.floor(((4 << 20) / 3 * 4 + 4) / partSize) + 1;
  const limit = { fromGuest: 2 * lineLimit + 256, fromHost: batchLines * (2 * lineLimit + 4) + 256 };
  // A guest that has not heard from the host for `lostMs` tries a new
  // connection every `reconnectMs`, keeping the older tries (at most
  // `triesKept`) until one of them is heard: on a line that comes back, the
  // first to get through wins.
  const beatMs = 250, lostMs = 2000, reconnectMs = 1000, retryMs = 1000, triesKept = 3;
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
  // The stream of the game: its lines (the first names the game), with their
  // hashes. A guest that began at the host's checkpoint holds only the lines
  // after it: the first `base` are known by the game's first line, the
  // chain's value at `base` and the line there.
  const stream = { lines: [], hashes: [], base: 0, first: '', baseHash: 0, baseLine: '' };
  const count = () => stream.base + stream.lines.length;
  const lastLine = () => (stream.lines.length ? stream.lines[stream.lines.length - 1] : stream.baseLine);
  // The chain's value after `n` lines (0 for none), or null for a line not held.
  function hashAt(n) {
    if (n === 0) return 0;
    if (n < stream.base || n > count()) return null;
    return n === stream.base ? stream.baseHash : stream.hashes[n - stream.base - 1];
  }
  // A guest: batches of lines that came ahead of one before them (the channel
  // keeps no order), by their first line's number.
  const early = new Map();
  const earlyKept = 256;
  function streamAdd(line) {
    stream.hashes.push(chain(count() ? hashAt(count()) : 2166136261, line));
    if (!count()) stream.first = line;
    stream.lines.push(line);
  }
  function streamResetAt(game, at, hash, line) {
    Object.assign(stream, { lines: [], hashes: [], base: at, first: game, baseHash: hash, baseLine: line });
  }
  function streamReset(lines) {
    early.clear();
    streamResetAt('', 0, 0, '');
    for (const line of lines) streamAdd(line);
  }
  const gameOf = () => (count() ? stream.first : '');
  let connection = null, peer = null;
  let lastHeard = 0, connected = false, full = false;
  let loaded = -1;  // a guest: how many lines its game read at its start
  let asks = [0, 0];  // the host's question to both: [what, side]
  // A host: the last input it took of the guest's page (its session, its
  // number), kept with its journal so that a reload takes none twice.
  const took = { s: '', n: 0, ...(role === 'host' && stored.json(roleKey + ':took')) };
  // A guest: its inputs the host has not yet said it took, and this page's session.
  const outbox = [];
  const session = randomHex(8);
  let sent = 0;
  const refused = { unreadable: 0, notNow: 0, oversized: 0, checkpoint: 0 };
  // A guest: what of the stream came (checkpoints taken, their parts, batches
  // of lines and the lines in them).
  const received = { checkpoints: 0, parts: 0, batches: 0, lines: 0 };
  let bar = null;
  // A host: its newest checkpoint, after line `at` of the stream. A guest: the
  // one it begins at (its text), the one coming in parts, and whether it
  // takes none (the game could not take the last one: the whole stream).
  let newest = null, checkpointText = '', coming = null;
  const wholeKey = roleKey + ':whole';
  let wholeStream = false;

  if (role === 'guest') {
    // Each load asks the host for the game, from its newest checkpoint on:
    // a copy kept here would be played from the start.
    stored.set(journalKey, header);
    wholeStream = stored.get(wholeKey) === '1';
    stored.set(wholeKey, '');
  }

  function keepGuest() {
    stored.set(roleKey, JSON.stringify({ token: me.token, side: me.side }));
    // A game begun at a checkpoint is the checkpoint's and the lines after it, not a journal's.
    stored.set(journalKey, header + (stream.base ? '' : stream.lines.map((line) => line + '\n').join('')));
  }

  // This build's id, once the game is loaded (a checkpoint is taken only by
  // the build that wrote it), else null.
  function buildId() {
    if (!running() || typeof window.Module._webBuildId !== 'function') return null;
    const heap = window.Module.HEAPU8;
    let at = window.Module._webBuildId(), text = '';
    while (heap[at]) text += String.fromCharCode(heap[at++]);
    return text;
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

  // ICE servers the page's server hands out with fresh credentials (coturn's
  // time-limited ones: `config.iceServersFrom`, an address of its own),
  // else the configuration's.
  let fetchedIceServers = null;
  async function fetchIceServers() {
    if (typeof config.iceServersFrom !== 'string') return;
    try {
      const response = await fetch(config.iceServersFrom, { cache: 'no-store' });
      const answer = response.ok ? await response.json() : null;
      if (answer && Array.isArray(answer.iceServers)) fetchedIceServers = answer.iceServers;
    } catch (error) {
      console.warn('remote play: no ICE servers from ' + config.iceServersFrom + ': ' + error.message);
    }
  }

  function iceConfig() {
    const servers = fetchedIceServers || config.iceServers;
    return { iceServers: Array.isArray(servers) ? servers : [],
             iceTransportPolicy: config.iceTransportPolicy === 'relay' ? 'relay' : 'all' };
  }

  function newPeer(id) {
    const signal = config.signal || {};
    return new window.peerjs.Peer(id, {
      host: signal.host || location.hostname, port: signal.port || 8001, path: signal.path || '/',
      secure: !!signal.secure, key: 'chess', config: iceConfig(), debug: window.chessRemoteDebug || 0,
    });
  }

  function sendOn(channel, message) {
    if (channel && channel.open) {
      try {
        channel.send(JSON.stringify(message));
      } catch (error) {
        console.warn('remote play: ' + error.message);
      }
    }
  }
  const send = (message) => sendOn(connection, message);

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
      // A guest's input comes again after a new connection until the beat
      // says it was taken: each is taken once, in order.
      if (typeof message.s === 'string' && Number.isInteger(message.n)) {
        // A page the host has not heard from yet: its first input is its number 1.
        if (message.s !== took.s) {
          Object.assign(took, { s: message.s, n: 0 });
          inputsAhead.clear();
        }
        if (message.n <= took.n || inputsAhead.size >= inputsAheadKept) return;
        inputsAhead.set(message.n, message.line);
        takeInputs();
        return;
      }
      if (takeInput(message.line) === 3) ++refused.notNow;
    }
  }

  // Inputs that came ahead of one before them (the channel keeps no order),
  // or that wait for the game to be ready for them.
  const inputsAhead = new Map();
  const inputsAheadKept = 256;
  // 0 taken, 1 unreadable, 2 not the guest's to make now, 3 not yet (the
  // game is not running, or is brought back from its journal).
  function takeInput(line) {
    const verdict = running() ? withLine('webRemoteInput', line) : 3;
    if (verdict === 1) ++refused.unreadable;
    if (verdict === 2) ++refused.notNow;
    return verdict;
  }
  // The guest's inputs in order from the next: one not yet taken waits, with
  // those after it, and the beat does not say it was taken.
  function takeInputs() {
    const before = took.n;
    while (inputsAhead.has(took.n + 1) && takeInput(inputsAhead.get(took.n + 1)) !== 3)
      inputsAhead.delete(++took.n);
    if (took.n !== before) stored.set(roleKey + ':took', JSON.stringify(took));
  }

  // The guest's stream from where it agrees with this one, in batches; one
  // whose game has yet to begin and is behind the newest checkpoint, or one
  // that does not agree, begins at the checkpoint (its parts first). A guest
  // of another build, or one that asks for it, gets the whole stream.
  let otherBuildSaid = false;
  function welcome(hello) {
    let from = 0;
    const have = Number.isInteger(hello.have) ? hello.have : 0;
    if (hello.game === gameOf() && have > 0 && have <= count() && hello.hash === hashAt(have))
      from = have;
    const mine = buildId();
    const otherBuild = typeof hello.build === 'string' && mine !== null && hello.build !== mine;
    if (hello.fresh === true && otherBuild && !otherBuildSaid) {
      otherBuildSaid = true;
      console.warn('remote play: the other device is another build of the game: it is given the whole game, ' +
                   'not a checkpoint');
    }
    if (!otherBuild && hello.whole !== true && (hello.fresh === true || from === 0) && newest &&
        newest.game === gameOf() && newest.at > from) {
      const parts = Math.ceil(newest.text.length / partSize), sum = chain(2166136261, newest.text);
      for (let part = 0; part < parts; ++part)
        send({ k: 'checkpoint', game: newest.game, at: newest.at, hash: newest.hash, line: newest.line,
               side: other(), part, parts, sum, data: newest.text.slice(part * partSize, (part + 1) * partSize) });
      from = newest.at;
    }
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
    if (/^at 0\.000 # start /.test(line)) {
      streamReset([line]);
      newest = null;  // a new game: the last one's checkpoint is no use
    } else {
      streamAdd(line);
    }
    send({ k: 'lines', game: gameOf(), side: other(), from: count() - 1, lines: [line] });
    if (!soonBeat) soonBeat = setTimeout(() => { soonBeat = 0; hostBeat(); }, 2);
  }

  // A checkpoint of the host's game, after the stream's last line.
  function hostCheckpoint(text) {
    if (count()) newest = { game: gameOf(), at: count(), hash: hashAt(count()), line: lastLine(), text };
  }

  function hostBeat() {
    if (inputsAhead.size) takeInputs();
    const at = running() ? window.Module._webRemoteTime() : -1;
    send({ k: 'beat', game: gameOf(), at, asks, count: count(), board: quietBoard(),
           took: [took.s, took.n] });
  }

  // The board's digest, when the game has polled twice with nothing pending
  // since the stream last grew, no line since the last beat (else null): the
  // two devices' digests at the same line must agree. Counted from the
  // stream's last line, not from the last beat, as a game that waits long
  // for input polls about once a second.
  let quiet = { polls: -1, lines: -1 };
  function quietBoard() {
    const polls = window.chessIdlePolls ? window.chessIdlePolls() : 0;
    const lines = role === 'host' ? count() : loaded;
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
      location.reload();  // which begins again at the host's newest checkpoint
    }
  }

  // ------------------------------------------------------------ the guest

  let ready = null, readyDone = null, readyFailed = null;

  function guestStart() {
    // The guest's id names the game too, so that a web server in front of
    // several signalling processes sends both devices of a game to one.
    peer = newPeer(`chess-${code}-${randomHex(8)}`);
    peer.on('open', () => guestConnect());
    peer.on('error', (error) => {
      if (error.type === 'peer-unavailable') return;  // the host is away: the beat tries again
      if (['network', 'server-error', 'socket-error', 'socket-closed'].includes(error.type))
        setTimeout(() => { if (!peer.destroyed && peer.disconnected) peer.reconnect(); }, retryMs);
    });
    peer.on('disconnected', () => setTimeout(() => { if (!peer.destroyed) peer.reconnect(); }, retryMs));
  }

  let connectedAt = 0;
  const tries = [];  // connections made and not yet heard from, oldest first
  function guestConnect() {
    if (full || !peer || peer.disconnected || peer.destroyed) return;
    connectedAt = performance.now();
    // Unordered (PeerJS's reliable: false; each message is still sent until
    // it arrives): a message lost on a bad line holds back none after it.
    const outgoing = peer.connect(hostId, { serialization: 'raw', reliable: false });
    tries.push(outgoing);
    while (tries.length > triesKept) tries.shift().close();
    if (!connection) connection = outgoing;
    outgoing.on('open', () => sendOn(outgoing, helloMessage()));
    outgoing.on('data', (data) => {
      if (outgoing !== connection) {
        // The first try heard from takes over; the inputs not yet taken go again on it.
        if (!tries.includes(outgoing)) return;
        const old = connection;
        connection = outgoing;
        tries.splice(0, tries.indexOf(outgoing) + 1);
        if (old) old.close();
        resend();
      } else if (tries.includes(outgoing)) {
        tries.splice(0, tries.indexOf(outgoing) + 1);
        resend();
      }
      guestHears(data);
    });
    outgoing.on('close', () => {
      const at = tries.indexOf(outgoing);
      if (at >= 0) tries.splice(at, 1);
    });
  }

  // A guest's input, kept until the host says it took it.
  function sendInput(line) {
    outbox.push({ k: 'input', line, s: session, n: ++sent });
    send(outbox[outbox.length - 1]);
  }
  function resend() {
    for (const message of outbox) send(message);
  }

  // Lines that go on from what this device has, or overlap it (a batch sent
  // on a new connection while the old one still brought lines): the part it
  // lacks is taken (false when they do not fit).
  function takeLines(from, lines) {
    const overlap = count() - from;
    if (overlap < 0 || overlap >= lines.length) return false;
    if (overlap > 0 && lines[overlap - 1] !== lastLine()) return false;
    if (from === 0 && overlap === 0 && count()) return false;
    for (const line of lines.slice(overlap)) streamAdd(line);
    return true;
  }

  // The batches kept ahead of a gap that the stream now reaches.
  function takeEarly() {
    for (let more = true; more;) {
      more = false;
      for (const [from, kept] of early) {
        if (from > count()) continue;
        early.delete(from);
        more = takeLines(from, kept) || more;
      }
    }
  }

  // What the guest has (and whether its game has yet to begin, its build
  // once known, whether it takes the whole stream rather than a checkpoint).
  function helloMessage() {
    return { k: 'hello', token: me.token, game: gameOf(), have: count(), hash: hashAt(count()),
             fresh: loaded < 0, build: buildId(), whole: wholeStream };
  }

  // The host's lines from where this device's stream ends.
  let behindBeats = 0;
  const behindBeatsAsk = 4;
  function askAgain() {
    behindBeats = 0;
    send(helloMessage());
  }

  // This device's copy no longer agrees with the host's once its game began:
  // it plays the game again, from the host's newest checkpoint.
  function playAgain() {
    stored.set(journalKey, header);
    location.reload();
  }

  // A part of the host's checkpoint: kept until all have come, then the
  // whole checked by its sum (its bytes by the game, as it begins) and the
  // stream begun after it. A part out of place, too large or unlike the
  // others is refused and counted; a whole one refused has the whole stream
  // asked for in its place. Once the game began, a whole one says that this
  // device's copy no longer agrees: it plays the game again.
  function takeCheckpointPart(message) {
    ++received.parts;
    if (wholeStream && loaded < 0) return;
    const { game, at, hash, line, part, parts, sum, data } = message;
    const fits32 = (value) => Number.isInteger(value) && value >= 0 && value <= 0xffffffff;
    if (typeof game !== 'string' || !game || game.length > lineLimit || typeof line !== 'string' ||
        line.length > lineLimit || !Number.isInteger(at) || at < 1 || !Number.isInteger(parts) || parts < 1 ||
        parts > partsMost || !Number.isInteger(part) || part < 0 || part >= parts || typeof data !== 'string' ||
        !data || data.length > partSize || !fits32(hash) || !fits32(sum)) {
      ++refused.checkpoint;
      return;
    }
    if (me.side === 0 && (message.side === 1 || message.side === 2)) me.side = message.side;
    if (!coming || coming.game !== game || coming.at !== at || coming.hash !== hash || coming.line !== line ||
        coming.sum !== sum || coming.parts.length !== parts) {
      // Another checkpoint than the one coming in (a newer welcome's).
      coming = { game, at, hash, line, sum, parts: new Array(parts).fill(null), missing: parts };
    }
    if (coming.parts[part] !== null) {
      if (coming.parts[part] !== data) ++refused.checkpoint;
      return;
    }
    coming.parts[part] = data;
    if (--coming.missing > 0) return;
    const done = coming;
    coming = null;
    const text = done.parts.join('');
    if (chain(2166136261, text) !== done.sum) {
      ++refused.checkpoint;
      if (loaded >= 0) return;
      console.warn('remote play: the host\'s checkpoint is damaged: the whole game instead');
      wholeStream = true;
      streamReset([]);
      askAgain();
      return;
    }
    if (loaded >= 0) {
      playAgain();
      return;
    }
    streamResetAt(done.game, done.at, done.hash, done.line);
    checkpointText = text;
    ++received.checkpoints;
    takeEarly();
    keepGuest();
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
    if (message.k === 'checkpoint') {
      takeCheckpointPart(message);
      if (readyDone && count() && me.side) readyDone();
      show();
    } else if (message.k === 'lines' && Array.isArray(message.lines) && Number.isInteger(message.from)) {
      if (me.side === 0 && (message.side === 1 || message.side === 2)) me.side = message.side;
      const lines = message.lines.filter((line) => typeof line === 'string' && line.length <= lineLimit);
      ++received.batches;
      received.lines += lines.length;
      const last = message.from + lines.length - 1;
      if ((message.game === gameOf() && message.from > count()) ||
          (coming && message.game === coming.game && message.from >= coming.at)) {
        // Ahead of a batch still on its way (the channel keeps no order), or
        // after a checkpoint still coming in: kept until it comes.
        if (early.size < earlyKept) early.set(message.from, lines);
      } else if (message.game === gameOf() && takeLines(message.from, lines)) {
        takeEarly();
        keepGuest();
        feed();
      } else if (message.game === gameOf() && count() - message.from >= lines.length &&
                 (!lines.length || (last >= stream.base && lines[lines.length - 1] === stream.lines[last - stream.base]))) {
        // Nothing new (a batch that no longer agrees with this device's copy
        // is not: from the start, it replaces it).
      } else if (message.from === 0 && lines.length && lines[0] !== gameOf()) {
        // Another game (played again, or this device's copy no longer agrees):
        // it starts again from the host's.
        coming = null;
        streamReset(lines);
        keepGuest();
        if (loaded >= 0) playAgain();
      } else if (message.from === 0 && message.game === gameOf()) {
        coming = null;
        streamReset(lines);
        keepGuest();
        if (loaded >= 0) playAgain();
      }
      if (readyDone && count() && me.side) readyDone();
      show();
    } else if (message.k === 'beat') {
      if (Array.isArray(message.asks)) asks = message.asks;
      if (Array.isArray(message.took) && message.took[0] === session && Number.isInteger(message.took[1]))
        while (outbox.length && outbox[0].n <= message.took[1]) outbox.shift();
      // Behind the host beat after beat with nothing coming: its lines are asked for again.
      behindBeats = message.game === gameOf() && Number.isInteger(message.count) &&
                    message.count > count() ? behindBeats + 1 : 0;
      if (behindBeats === behindBeatsAsk) askAgain();
      if (running() && message.game === gameOf() && Number.isFinite(message.at) && message.at >= 0 &&
          message.count === count()) {
        window.Module._webRemoteKnown(message.at);
        if (loaded === count()) compareBoards(message.board ?? null);
      }
      show();
    }
  }

  // The lines the game has not had yet.
  function feed() {
    if (loaded < 0 || !running()) return;
    while (loaded < count()) {
      const line = stream.lines[loaded - stream.base];
      const verdict = withLine('webRemoteLine', line);
      if (verdict !== 0) {
        ++refused.unreadable;
        console.warn(`remote play: the host's line ${loaded} is refused (${verdict}): ${line}`);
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

  // A link that names this machine by its loopback name opens nowhere else.
  const onlyThisComputer = () => /^(127(\.\d+){3}|localhost|\[::1\])$/i.test(location.hostname);
  const localOnly = 'Only this computer can open this link: for another device, start the page with ' +
                    'scripts/web --lan and open the address it prints.';

  // The link in a text field of its own, selected: where the page may not
  // write to the clipboard (it is not a secure context), the player copies it.
  function linkField() {
    const field = element('input', '', { type: 'text', readOnly: true, value: link(), id: 'remote-link-text',
                                         spellcheck: false });
    field.setAttribute('aria-label', 'The link for the other player');
    field.addEventListener('focus', () => field.select());
    return field;
  }

  function relayout() {
    if (window.chessAccess && window.chessAccess.relayout) window.chessAccess.relayout();
  }

  function copyLink(copy, field) {
    const copied = () => { copy.textContent = 'Link copied'; };
    const byHand = () => {
      field.hidden = false;
      relayout();
      field.focus();
      field.select();
      let done = false;
      try {
        done = document.execCommand('copy');
      } catch (error) { /* the field stays selected */ }
      copy.textContent = done ? 'Link copied' : 'Copy the selected link (Ctrl+C)';
    };
    if (navigator.clipboard && window.isSecureContext) navigator.clipboard.writeText(link()).then(copied, byHand);
    else byHand();
  }

  // The link as a QR code (npm qrcode-generator, qrcode.js), drawn with
  // square modules and the quiet zone of four the code asks for.
  function qrCanvas(text) {
    const code = window.qrcode(0, 'M');
    code.addData(text);
    code.make();
    const modules = code.getModuleCount(), quiet = 4, size = 6;
    const canvas = element('canvas', '', { id: 'remote-qr', width: (modules + 2 * quiet) * size,
                                           height: (modules + 2 * quiet) * size });
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', 'The link as a QR code');
    const draw = canvas.getContext('2d');
    draw.fillStyle = '#fff';
    draw.fillRect(0, 0, canvas.width, canvas.height);
    draw.fillStyle = '#000';
    for (let row = 0; row < modules; ++row)
      for (let col = 0; col < modules; ++col)
        if (code.isDark(row, col)) draw.fillRect((col + quiet) * size, (row + quiet) * size, size, size);
    return canvas;
  }

  function showQrCode() {
    const dialog = document.getElementById('message');
    const parts = [element('div', 'Scan this with the other player\'s phone, or send them the link:')];
    if (window.qrcode) parts.push(qrCanvas(link()));
    else parts.push(element('div', 'The QR code cannot be shown: its file qrcode.js did not load.'));
    parts.push(linkField());
    if (onlyThisComputer()) parts.push(element('div', localOnly));
    const close = element('button', 'Close', { type: 'button', id: 'remote-qr-close' });
    close.addEventListener('click', () => { dialog.hidden = true; });
    parts.push(close);
    dialog.replaceChildren(...parts.map((part) => {
      const line = element('div');
      line.append(part);
      return line;
    }));
    dialog.hidden = false;
  }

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
      const field = linkField();
      field.hidden = true;
      copy.addEventListener('click', () => copyLink(copy, field));
      const qr = element('button', 'QR code', { type: 'button', id: 'remote-qr-show',
                                                title: 'The link as a QR code, for a phone to scan' });
      qr.addEventListener('click', showQrCode);
      children.push(copy, field, qr);
      if (onlyThisComputer()) children.push(element('span', localOnly, { id: 'remote-local-only' }));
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
      if (role !== 'guest' || (count() && me.side)) return Promise.resolve();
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
      fetchIceServers().then(() => {
        if (role === 'host') hostStart();
        else guestStart();
        setInterval(beat, beatMs);
      });
    },
    // The game's side (Module.chess).
    hooks: {
      remoteMode() {
        if (!role) return 0;
        // The game has the lines it began with (in its journal), or all
        // those after the checkpoint it begins at are still to come.
        loaded = stream.base || count();
        return (role === 'host' ? 10 : 20) + (me.side || 1);
      },
      // A host's checkpoint; a guest's, to begin at (empty for none); one
      // the guest's game cannot take, which has the page play the whole
      // stream again instead.
      remoteCheckpoint(text) { hostCheckpoint(text); },
      remoteCheckpointIn: () => (stream.base ? checkpointText : ''),
      remoteWholeStream() {
        ++refused.checkpoint;
        stored.set(wholeKey, '1');
        playAgain();
      },
      remoteSend(line) { sendInput(line); },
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
  window.chessRemoteState = () => ({ role, side: me.side, connected, full, lines: count(), base: stream.base,
                                     received: { ...received },
                                     asking: running() && window.Module._webRemoteAsking() === 1,
                                     loaded, refused: { ...refused }, asks: [...asks], unsent: outbox.length,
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
