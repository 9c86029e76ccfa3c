// The page around the game's module (chess.js): it loads the game's files and
// says in one sentence what to do when one is missing or damaged, lays out the
// picture and the bar for any screen, draws the pictures the game hands over,
// holds the game's waits until a timer or an input event ends them, turns taps
// into the game's clicks, offers the game's keys as buttons on a touch screen,
// plays the FM chip's register writes through an AudioWorklet, keeps the page
// for offline play and offers full screen.
'use strict';

(function () {
  const screenArea = document.getElementById('screen');
  const canvas = document.getElementById('canvas');
  const bar = document.getElementById('bar');
  const notice = document.getElementById('notice');
  const hint = document.getElementById('hint');
  const keys = document.getElementById('keys');
  const answers = document.getElementById('answers');
  const message = document.getElementById('message');
  const context = canvas.getContext('2d');

  // ------------------------------------------------------------ failures

  // The page cannot go on: one sentence says why and what to do.
  function fail(sentence) {
    if (document.body.dataset.state === 'failed') return;
    document.body.dataset.state = 'failed';
    message.textContent = sentence;
    message.hidden = false;
    notices.clear();
    screenArea.style.cursor = 'default';
    sound.stop();
  }

  const rebuild = 'reload the page, and if that does not help, build the page again with scripts/web';
  const missing = (file, why) => `The game could not start because its file ${file} did not load ` +
                                 `(${why}): ${rebuild}.`;
  const damaged = (file, why) => `The game could not start because its file ${file} is damaged ` +
                                 `(${why}): ${rebuild}.`;

  // Notices below the picture, one line each, by topic; plain words, not buttons.
  const notices = {
    lines: new Map(),
    set(topic, text) {
      if (text) this.lines.set(topic, text);
      else this.lines.delete(topic);
      notice.replaceChildren(...[...this.lines.values()].map((line) => {
        const div = document.createElement('div');
        div.textContent = line;
        return div;
      }));
      layout();
    },
    clear() {
      this.lines.clear();
      notice.replaceChildren();
    },
  };

  // ------------------------------------------------------------ layout

  // Touch mode: the keys as buttons and the tap hint. A screen whose main
  // pointer is a finger starts in it, the first touch turns it on, and a key
  // typed on a keyboard turns it off.
  let touchMode = window.matchMedia('(pointer: coarse)').matches;
  function setTouchMode(on) {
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

  function layout() {
    const width = window.innerWidth, height = window.innerHeight;
    const bare = document.fullscreenElement && !touchMode;  // full screen with a mouse: the picture alone
    bar.hidden = bare;
    // A finger needs squares larger than the whole picture can give on a
    // phone: there the board alone fills the page (access.js).
    const boardView = window.chessAccess &&
                      window.chessAccess.boardViewFits(fit(width, height).long / 16, touchMode && !bare);
    document.body.classList.toggle('board-view', !!boardView);
    bar.classList.remove('beside');
    Object.assign(bar.style, { left: '0', top: '0', width: width + 'px', height: 'auto' });
    const size = { below: Math.max(48, bar.offsetHeight), beside: barBeside[touchMode ? 'touch' : 'mouse'] };
    const below = fit(width, height - size.below), beside = fit(width - size.beside, height);
    const place = bare ? null : beside.long > below.long ? 'beside' : 'below';
    const chosen = bare ? fit(width, height) : place === 'beside' ? beside : below;
    const [w, h] = chosen.turned ? [chosen.short, chosen.long] : [chosen.long, chosen.short];
    let left, top;
    if (boardView) {
      const view = window.chessAccess.boardView(width, height, size);
      Object.assign(bar.style, view.bar);
      bar.classList.toggle('beside', view.beside);
      picture = view.picture;
      Object.assign(canvas.style, view.canvas);
      scaleCanvas(picture.long, picture.short);
      return;
    }
    canvas.style.clipPath = '';
    if (place === 'beside') {
      left = Math.floor((width - size.beside - w) / 2);
      top = Math.floor((height - h) / 2);
      Object.assign(bar.style, { left: left + w + 'px', top: '0', width: width - left - w + 'px',
                                 height: height + 'px' });
    } else {
      left = Math.floor((width - w) / 2);
      top = bare ? Math.floor((height - h) / 2) : 0;
      Object.assign(bar.style, { left: '0', top: h + 'px', width: width + 'px',
                                 height: height - h + 'px' });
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
  }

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
  function screenPoint(clientX, clientY) {
    if (!picture || picture.long === 0) return null;
    let dx = clientX - picture.x, dy = clientY - picture.y;
    if (picture.turned) [dx, dy] = [dy, -dx];  // the picture is turned clockwise
    const x = Math.floor((dx / picture.long + 0.5) * 640);
    const y = Math.floor((dy / picture.short + 0.5) * 200);
    return { x: Math.min(639, Math.max(0, x)), y: Math.min(199, Math.max(0, y)) };
  }

  // ------------------------------------------------------------ the picture

  // The 320x200 picture, drawn into the canvas a whole number of times as
  // large with sharp pixels.
  const frame = document.createElement('canvas');
  frame.width = 320;
  frame.height = 200;
  const frameContext = frame.getContext('2d');
  const frameImage = frameContext.createImageData(320, 200);

  function draw() {
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, 0, canvas.width, canvas.height);
  }

  function show(rgba) {
    frameImage.data.set(rgba);
    frameContext.putImageData(frameImage, 0, 0);
    draw();
    if (document.body.dataset.state === 'loading') {
      document.body.dataset.state = 'running';
      sound.invite();
      showControls();
    }
  }

  // ------------------------------------------------------------ waits

  // A wait of the game: it goes on when the time is up or an input event came.
  let pendingWake = null;
  function waitForEvent(ms, wakeUp) {
    sound.flush();
    let timer = 0;
    const finish = () => {
      if (pendingWake !== finish) return;
      // A game gone to another tab sleeps here for good.
      if (document.body.dataset.state === 'elsewhere') return;
      pendingWake = null;
      clearTimeout(timer);
      wakeUp();
    };
    pendingWake = finish;
    timer = setTimeout(finish, ms);
  }
  // The game's polls that found nothing pending, for the browser test.
  let idlePolls = 0;
  const idle = () => { ++idlePolls; };
  window.chessIdlePolls = () => idlePolls;
  // Called from the game's event handlers: the wait ends once they are done.
  function wake() {
    const finish = pendingWake;
    if (finish) Promise.resolve().then(finish);
  }

  // ------------------------------------------------------------ sound

  // The FM chip's sound. Until the first click the browser lets no sound
  // play; the writes so far only set the registers, which the worklet takes
  // over when it starts. Each write of a burst plays at the burst's start on
  // the audio clock plus its chip time.
  const leadSeconds = 0.05;  // how far after its first write a burst sounds
  // The sound closes this long after the last write, so that a waiting game
  // costs no sound processing (a suspended audio context still keeps the
  // browser's audio stream busy); the next input opens it again, and writes
  // made while it opens are kept and played with their spacing.
  const restAfterMilliseconds = 3000;
  const sound = {
    started: false,   // the player allowed sound (a first click, tap or key)
    starting: false,  // an audio context is being made
    resting: false,   // closed after a silence
    queue: [],        // writes made while it starts: the time of their burst, seconds, reg, value
    queueBurst: 0,
    context: null,
    node: null,
    worklet: null,  // the worklet's script, fetched with the game's files: a promise of its URL
    registers: new Uint8Array(256),
    burstStart: 0,
    pending: [],
    report: { applied: 0, heard: 0 },  // what the worklet last reported
    before: { applied: 0, heard: 0 },  // ... and the worklets before it, closed
    opened: false,
    restTimer: 0,

    invite() {
      if (this.started) return;
      notices.set('sound', touchMode ? 'Tap anywhere to turn the sound on.'
        : 'Click anywhere or press a key to turn the sound on.');
    },
    write(seconds, newBurst, reg, value) {
      if (this.resting) this.wake();
      if (this.starting) {
        if (newBurst) this.queueBurst = performance.now();
        this.queue.push([this.queueBurst, seconds, reg, value]);
        return;
      }
      this.registers[reg & 0xFF] = value;
      if (!this.node) return;
      if (newBurst) this.burstStart = this.context.currentTime + leadSeconds;
      const frame = Math.round((this.burstStart + seconds) * this.context.sampleRate);
      this.pending.push(frame, reg, value);
    },
    flush() {
      if (this.node && this.pending.length) {
        this.node.port.postMessage({ writes: this.pending });
        this.pending = [];
        this.restLater();
      }
    },
    restLater() {
      clearTimeout(this.restTimer);
      this.restTimer = setTimeout(() => this.rest(), restAfterMilliseconds);
    },
    rest() {
      if (!this.node) return;
      this.before.applied += this.report.applied;
      this.before.heard += this.report.heard;
      this.report = { applied: 0, heard: 0 };
      this.context.close();
      this.context = null;
      this.node = null;
      this.resting = true;
    },
    // Called at every input: after a rest the sound opens again, once the
    // browser has drawn what the input changed.
    wake() {
      if (!this.resting || this.starting) return;
      this.resting = false;
      this.starting = true;
      requestAnimationFrame(() => setTimeout(() => this.begin(), 0));
    },
    // The writes made while the sound opened, their bursts spaced as they came.
    playQueued() {
      const first = this.queue.length ? this.queue[0][0] : 0;
      let burst = null;
      for (const [at, seconds, reg, value] of this.queue) {
        if (at !== burst) {
          burst = at;
          this.burstStart = this.context.currentTime + leadSeconds + (at - first) / 1000;
        }
        this.registers[reg & 0xFF] = value;
        this.pending.push(Math.round((this.burstStart + seconds) * this.context.sampleRate), reg, value);
      }
      this.queue = [];
      this.flush();
    },
    // Called in the handler of a click, tap or key: the audio starts after
    // the browser has drawn what that input changed, so it does not hold
    // back the game's answer (the browser still counts the input as the
    // user's permission to play sound).
    start() {
      if (this.started) this.wake();
      if (this.started || document.body.dataset.state !== 'running') return;
      this.started = true;
      this.starting = true;
      requestAnimationFrame(() => setTimeout(() => this.begin(), 0));
    },
    async begin() {
      const AudioContextKind = window.AudioContext || window.webkitAudioContext;
      const first = !this.opened;
      if (!AudioContextKind || !window.AudioWorkletNode) {
        this.failed();
        notices.set('sound', 'This browser cannot play the game\'s sound (it has no AudioWorklet): ' +
                             'the game plays on silently, and a current browser plays it with sound.');
        return;
      }
      if (first) notices.set('sound', 'Starting the sound…');
      let url;
      try {
        url = await this.worklet;
      } catch (error) {
        this.failed();
        notices.set('sound', 'The sound could not start because its file opl-worklet.js did not load ' +
                             `(${error.message}): the game plays on silently; reload the page for sound.`);
        return;
      }
      try {
        this.context = new AudioContextKind({ latencyHint: 'interactive' });
        const resumed = this.context.resume();
        try {
          await this.context.audioWorklet.addModule(url);
        } catch (error) {
          throw new Error('its file opl-worklet.js is damaged');
        }
        const node = new AudioWorkletNode(this.context, 'chess-opl', {
          numberOfInputs: 0, outputChannelCount: [1],
        });
        node.port.onmessage = (event) => { this.report = event.data; };
        node.connect(this.context.destination);
        node.port.postMessage({ registers: Array.from(this.registers) });
        this.node = node;
        this.opened = true;
        this.starting = false;
        this.playQueued();
        await resumed;
        notices.set('sound', '');
        this.restLater();
      } catch (error) {
        console.error(error);
        this.failed();
        notices.set('sound', `The sound could not start because ${error.message}: ` +
                             'the game plays on silently; reload the page for sound.');
      }
    },
    // No sound after all: the writes only set the registers.
    failed() {
      this.starting = false;
      for (const [, , reg, value] of this.queue) this.registers[reg & 0xFF] = value;
      this.queue = [];
    },
    stop() {
      clearTimeout(this.restTimer);
      if (this.context) this.context.close();
      this.context = null;
      this.node = null;
      this.resting = false;
      this.failed();
    },
  };

  function fmWrite(seconds, newBurst, reg, value) { sound.write(seconds, newBurst, reg, value); }

  // ------------------------------------------------------------ the journal

  // The game's journal (every input event as a replay script, with marks
  // where the program starts and where a game ends), kept in the browser's
  // storage so that a reload or a closed tab comes back to the game in
  // progress. This page's journal replaces the last one's once it begins (it
  // starts with the game in progress); a line to be settled is stored at
  // once, others a moment later or when the page goes away.
  const remote = window.chessRemote;  // remote.js: a game played from two devices
  const journalKey = (remote && remote.journalKey()) || 'chess-journal';
  const journal = {
    text: null,  // this page's journal, once begun
    timer: 0,
    stored() {
      try {
        return localStorage.getItem(journalKey) || '';
      } catch (error) {
        return '';
      }
    },
    given: false,  // the game went to another tab: this one keeps nothing more
    add(line, settle) {
      if (this.given) return;
      this.text = (this.text || '') + line;
      if (settle) this.flush();
      else if (!this.timer) this.timer = setTimeout(() => this.flush(), 1000);
    },
    flush() {
      clearTimeout(this.timer);
      this.timer = 0;
      if (this.text === null) return;
      try {
        localStorage.setItem(journalKey, this.text);
      } catch (error) {
        notices.set('journal', 'This browser does not let the page keep the game in progress ' +
                               '(its storage is full or turned off), so a reload starts a new game.');
      }
    },
  };
  window.addEventListener('pagehide', () => journal.flush());
  document.addEventListener('visibilitychange', () => { if (document.hidden) journal.flush(); });

  // One tab at a time keeps the game: the first holds the browser's lock on
  // the journal for as long as it is open. Another tab says so and offers to
  // take the game over: asked through a BroadcastChannel, the first keeps its
  // journal, stops and lets the lock go, and the other loads again with it.
  // One lock and one channel a journal: a remote game's tab and the local
  // game's do not stand in each other's way.
  const journalLock = journalKey;
  const tabs = 'BroadcastChannel' in window ? new BroadcastChannel(journalKey) : null;
  let releaseJournal = null;
  function ownJournal() {
    if (!navigator.locks) return Promise.resolve(true);  // no locks: every tab as before
    return new Promise((resolve) => {
      navigator.locks.request(journalLock, { ifAvailable: true }, (lock) => {
        resolve(Boolean(lock));
        return lock ? new Promise((release) => { releaseJournal = release; }) : undefined;
      }).catch(() => resolve(true));
    });
  }
  function playHere(button) {
    button.disabled = true;
    if (tabs) tabs.postMessage('take over');
    // Once the other tab has let the game go, this one loads again and keeps it.
    navigator.locks.request(journalLock, () => { location.reload(); });
  }
  function elsewhere(sentence) {
    document.body.dataset.state = 'elsewhere';
    message.replaceChildren(sentence);
    const here = document.createElement('button');
    here.type = 'button';
    here.textContent = 'Play it here';
    here.addEventListener('click', () => playHere(here));
    message.append(document.createElement('br'), here);
    message.hidden = false;
    notices.clear();
    showControls();
    screenArea.style.cursor = 'default';
    sound.stop();
  }
  if (tabs) {
    tabs.addEventListener('message', (event) => {
      if (event.data !== 'take over' || !releaseJournal) return;
      journal.flush();
      journal.text = null;
      journal.given = true;
      elsewhere('The game went on in another tab of this browser.');
      releaseJournal();
      releaseJournal = null;
    });
  }

  // ------------------------------------------------------------ touch

  // Taps alternate: a tap that chooses (the game's left click), then one that
  // places (its right click). A refused move is always a place, so the tap
  // after it chooses again. A tap is the pointer put down there with the
  // button held until the finger lifts; then the pointer stirs by half a
  // pixel, as a hand on a mouse does, so that the next tap counts as a new
  // event even on the same spot.
  let nextTap = 'choose';
  let tapButtons = 0, tapPoint = null, tapFinger = null;
  const pointerIs = (point, buttons) => Module._webPointerIs(point.x, point.y, buttons);

  function setNextTap(kind) {
    nextTap = kind;
    hint.dataset.next = kind;
    hint.textContent = kind === 'choose' ? 'Tap a piece to choose it' : 'Tap the square it goes to';
  }
  setNextTap('choose');

  function onTouchStart(event) {
    event.preventDefault();  // no mouse events made up from it, no zoom, no menu
    setTouchMode(true);
    sound.start();
    if (document.body.dataset.state !== 'running' || tapFinger !== null) return;
    if (remote && remote.notYourTurn()) return;  // the other device's side is to move
    const touch = event.changedTouches[0];
    const point = screenPoint(touch.clientX, touch.clientY);
    if (!point || !Module._webOnBoard(point.x, point.y)) return;  // off the board: not a step
    tapFinger = touch.identifier;
    tapPoint = point;
    tapButtons = nextTap === 'choose' ? 1 : 2;
    pointerIs(point, tapButtons);
    setNextTap(nextTap === 'choose' ? 'place' : 'choose');
  }

  function onTouchEnd(event) {
    event.preventDefault();
    for (const touch of event.changedTouches) {
      if (touch.identifier !== tapFinger) continue;
      tapFinger = null;
      if (document.body.dataset.state !== 'running') return;
      pointerIs(tapPoint, 0);
      pointerIs({ x: tapPoint.x ^ 1, y: tapPoint.y }, 0);
    }
  }

  screenArea.addEventListener('touchstart', onTouchStart, { passive: false });
  screenArea.addEventListener('touchend', onTouchEnd, { passive: false });
  screenArea.addEventListener('touchcancel', onTouchEnd, { passive: false });
  screenArea.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });

  // The keys as buttons. While the game asks a question (it waits for a key)
  // they are the answers; otherwise New game and Give up.
  let asking = false;
  function showControls() {
    const running = document.body.dataset.state === 'running';
    keys.hidden = !touchMode || !running || asking;
    answers.hidden = !touchMode || !running || !asking;
    hint.hidden = !touchMode || !running || asking;
    for (const id of ['move-form', 'read-position']) document.getElementById(id).hidden = !running;
    document.body.classList.toggle('touch', touchMode);
    layout();
  }
  if (window.chessAccess) {
    window.chessAccess.relayout = () => layout();
    window.chessAccess.startSound = () => sound.start();
  }
  function setAsking(question) {
    if (question === asking) return;
    asking = question;
    if (!question) setNextTap('choose');
    showControls();
  }

  for (const button of document.querySelectorAll('#bar button[data-key]')) {
    button.addEventListener('click', () => {
      if (document.body.dataset.state !== 'running') return;
      sound.start();
      const key = button.dataset.key;
      Module._webKeyTyped(key === 'Escape' ? 27 : key.charCodeAt(0));
      if (key === 'n') setNextTap('choose');
    });
  }

  // ------------------------------------------------------------ the end

  function ended(fatal) {
    journal.flush();
    if (fatal) {
      fail('The game stopped: ' + fatal);
      return;
    }
    document.body.dataset.state = 'ended';
    message.replaceChildren('The game has ended.');
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Play again';
    again.addEventListener('click', () => location.reload());
    message.append(document.createElement('br'), again);
    message.hidden = false;
    notices.clear();
    showControls();
    screenArea.style.cursor = 'default';
    sound.stop();
  }

  // ------------------------------------------------------------ full screen, keys

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  const fullscreenButton = document.getElementById('fullscreen');
  fullscreenButton.addEventListener('click', toggleFullscreen);
  fullscreenButton.hidden = !document.fullscreenEnabled;  // a phone's browser may offer none
  document.addEventListener('keydown', (event) => {
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      toggleFullscreen();
    }
    if (event.isTrusted) setTouchMode(false);
    sound.start();
  });
  document.addEventListener('mousedown', () => sound.start());
  document.addEventListener('mousemove', () => sound.wake());
  screenArea.addEventListener('contextmenu', (event) => event.preventDefault());
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  // For the browser test and the curious: the sound's state.
  window.chessSound = () => ({
    state: sound.context ? sound.context.state : sound.resting ? 'resting' : 'none',
    sampleRate: sound.context ? sound.context.sampleRate : 0,
    applied: sound.before.applied + sound.report.applied,
    heard: sound.before.heard + sound.report.heard,
  });

  // ------------------------------------------------------------ offline

  // The service worker keeps this build's files. A newer build's worker takes
  // over as soon as it has all its files; if it does so while this page loads,
  // the files fetched so far may be of either build, so the page loads again.
  // (A worker of an older build waits until a page asks it to take over.)
  // Each load first asks the server for its build's worker, so that a new
  // build is taken at the first load after it is served; a server that is
  // gone answers at once, and one that is slow is waited for only so long.
  let loading = true;
  const updateWaitMs = 5000, installWaitMs = 20000;
  const waitAtMost = (promise, ms) => Promise.race([promise, new Promise((resolve) => setTimeout(resolve, ms))]);
  const updateReady = 'A new version of the game is ready: reload the page to play it.';
  async function offline() {
    if (!('serviceWorker' in navigator)) {
      if (!window.isSecureContext)
        notices.set('offline', 'This page is not kept for offline play, because browsers keep ' +
                               'pages only from https addresses or from this machine.');
      return;
    }
    const before = navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (loading) location.reload();
      else if (before) notices.set('update', updateReady);
    });
    const registration = await navigator.serviceWorker.getRegistration().catch(() => null);
    if (!registration || !navigator.serviceWorker.controller) return;
    if (registration.waiting) {
      registration.waiting.postMessage('take over');
      return;
    }
    await waitAtMost(registration.update().catch(() => {}), updateWaitMs);
    // A new build's worker keeping its files: once it takes over, the page
    // loads again (above); should it fail, this build plays on.
    const worker = registration.installing;
    if (worker)
      await waitAtMost(new Promise((resolve) => worker.addEventListener('statechange', () => {
        if (worker.state === 'activated' || worker.state === 'redundant') resolve();
      })), installWaitMs);
  }

  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').then((registration) => {
      if (!registration) return;  // a browser that keeps no worker for the page (a test's)
      // A newer build's worker, installed while this page runs, serves the next load.
      const watch = (worker) => {
        if (!worker) return;
        const check = () => {
          if (worker.state !== 'installing' && worker.state !== 'redundant' &&
              worker !== navigator.serviceWorker.controller && navigator.serviceWorker.controller)
            notices.set('update', updateReady);
        };
        check();
        worker.addEventListener('statechange', check);
      };
      watch(registration.waiting);
      watch(registration.installing);
      registration.addEventListener('updatefound', () => watch(registration.installing));
    }, (error) => {
      console.error(error);
      notices.set('offline', 'This page is not kept for offline play because its file sw.js ' +
                             'did not load; it plays on as usual while the server is there.');
    });
  }

  // ------------------------------------------------------------ loading

  async function fetched(file, kind) {
    let response;
    try {
      response = await fetch(file);
    } catch (error) {
      throw new Error(missing(file, 'the server did not answer'));
    }
    if (!response.ok) throw new Error(missing(file, `the server answered ${response.status}`));
    try {
      return await response[kind]();
    } catch (error) {
      throw new Error(missing(file, 'it came only in part'));
    }
  }

  async function load() {
    if (location.protocol === 'file:') {
      fail('This page was opened as a file, and browsers run its game only from a web server: ' +
           'start scripts/web and open http://127.0.0.1:8000/.');
      return;
    }
    if (typeof WebAssembly !== 'object') {
      fail('This browser cannot run the game because it has no WebAssembly (or it is turned off): ' +
           'turn WebAssembly on, or use a current Firefox, Chrome, Edge or Safari.');
      return;
    }
    await offline();
    if (!window.chessAccess)
      notices.set('access', 'The game is not read out and takes no typed moves, because the page\'s ' +
                            `file access.js did not load or is damaged: ${rebuild}.`);
    if (!await ownJournal()) {
      loading = false;
      elsewhere('The game is open in another tab of this browser: play it there, or here.');
      return;
    }
    if (remote) {
      remote.start();
      try {
        await remote.ready();
      } catch (error) {
        fail(remote.fullMessage);
        return;
      }
    }
    const worklet = fetched('opl-worklet.js', 'text');
    sound.worklet = worklet.then((text) => URL.createObjectURL(
      new Blob([text], { type: 'text/javascript' })), (error) => {
      throw new Error(/\((.*)\)/.exec(error.message)[1]);
    });
    sound.worklet.catch(() => {});
    let script, wasm, data;
    try {
      [script, wasm, data] = await Promise.all([fetched('chess.js', 'text'),
        fetched('chess.wasm', 'arrayBuffer'), fetched('chess.data', 'arrayBuffer')]);
    } catch (error) {
      fail(error.message);
      return;
    }
    window.Module = {
      chess: { show, waitForEvent, wake, idle, fmWrite, ended, screenPoint,
               asking: setAsking, touchMode: () => touchMode, journal: (line, settle) => journal.add(line, settle),
               journalText: () => journal.stored(),
               fmSet: (reg, value) => { sound.registers[reg & 0xFF] = value; },
               words: (kind, text) => { if (window.chessAccess) window.chessAccess.words(kind, text); },
               typedText: () => (window.chessAccess ? window.chessAccess.typedText() : ''),
               ...(remote ? remote.hooks : {}) },
      canvas,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: (what) => fail('The game stopped: ' + what),
      // The game's files as fetched above, checked before the game starts.
      getPreloadedPackage(name, size) {
        if (data.byteLength !== size) {
          fail(damaged('chess.data', `${data.byteLength} bytes where the game expects ${size}`));
          throw new Error('chess.data is damaged');
        }
        return data;
      },
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasm, imports).then((result) => done(result.instance), (error) => {
          fail(damaged('chess.wasm', error.message));
        });
        return {};
      },
    };
    const element = document.createElement('script');
    element.textContent = script;
    document.body.append(element);
    if (typeof window.Module.run !== 'function' && document.body.dataset.state !== 'failed')
      fail(damaged('chess.js', 'it does not run'));
    loading = false;
    keepForOffline();
  }

  layout();
  load().catch((error) => fail(`The game could not start (${error.message}): ${rebuild}.`));
})();
