// The page around the game's module (chess.js): it draws the pictures the
// game hands over into the canvas, holds the game's waits until a timer or an
// input event ends them, plays the FM chip's register writes through an
// AudioWorklet, and offers full screen.
'use strict';

(function () {
  const screenArea = document.getElementById('screen');
  const canvas = document.getElementById('canvas');
  const notice = document.getElementById('notice');
  const message = document.getElementById('message');
  const context = canvas.getContext('2d');

  // The 320x200 picture, drawn into the canvas a whole number of times as
  // large with sharp pixels; the browser scales the canvas to the picture.
  const frame = document.createElement('canvas');
  frame.width = 320;
  frame.height = 200;
  const frameContext = frame.getContext('2d');
  const frameImage = frameContext.createImageData(320, 200);

  function show(rgba) {
    frameImage.data.set(rgba);
    frameContext.putImageData(frameImage, 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, 0, canvas.width, canvas.height);
    if (document.body.dataset.state === 'loading') {
      document.body.dataset.state = 'running';
      if (!sound.started) notice.textContent = 'Click to turn the sound on';
    }
  }

  function place(x, y, width, height, scale) {
    Object.assign(canvas.style, {
      left: x + 'px', top: y + 'px', width: width + 'px', height: height + 'px',
    });
    canvas.width = 320 * scale;
    canvas.height = 200 * scale;
  }

  // A wait of the game: it goes on when the time is up or an input event came.
  let pendingWake = null;
  function waitForEvent(ms, wakeUp) {
    sound.flush();
    let timer = 0;
    const finish = () => {
      if (pendingWake !== finish) return;
      pendingWake = null;
      clearTimeout(timer);
      wakeUp();
    };
    pendingWake = finish;
    timer = setTimeout(finish, ms);
  }
  // Called from the game's event handlers: the wait ends once they are done.
  function wake() {
    const finish = pendingWake;
    if (finish) Promise.resolve().then(finish);
  }

  // The FM chip's sound. Until the first click the browser lets no sound
  // play; the writes so far only set the registers, which the worklet takes
  // over when it starts. Each write of a burst plays at the burst's start on
  // the audio clock plus its chip time.
  const leadSeconds = 0.05;  // how far after its first write a burst sounds
  // The audio clock stops this long after the last write, so that a waiting
  // game costs no sound processing; the next burst starts it again (from the
  // time it stopped at, so the burst keeps its lead).
  const restAfterMilliseconds = 3000;
  const sound = {
    started: false,
    context: null,
    node: null,
    registers: new Uint8Array(256),
    burstStart: 0,
    pending: [],
    report: { applied: 0, heard: 0 },  // what the worklet last reported
    restTimer: 0,
    resting: false,  // the audio clock is stopped, or stopping

    write(seconds, newBurst, reg, value) {
      this.registers[reg & 0xFF] = value;
      if (!this.node) return;
      if (newBurst) {
        if (this.resting) {
          this.resting = false;
          this.context.resume();
        }
        this.burstStart = this.context.currentTime + leadSeconds;
      }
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
      this.restTimer = setTimeout(() => {
        this.resting = true;
        this.context.suspend();
      }, restAfterMilliseconds);
    },
    async start() {
      if (this.started) return;
      this.started = true;
      notice.textContent = 'Starting the sound…';
      try {
        const AudioContextKind = window.AudioContext || window.webkitAudioContext;
        this.context = new AudioContextKind({ latencyHint: 'interactive' });
        const resumed = this.context.resume();
        await this.context.audioWorklet.addModule('opl-worklet.js');
        const node = new AudioWorkletNode(this.context, 'chess-opl', {
          numberOfInputs: 0, outputChannelCount: [1],
        });
        node.port.onmessage = (event) => { this.report = event.data; };
        node.connect(this.context.destination);
        node.port.postMessage({ registers: Array.from(this.registers) });
        this.node = node;
        await resumed;
        notice.textContent = '';
        this.restLater();
      } catch (error) {
        console.error(error);
        notice.textContent = 'No sound in this browser';
      }
    },
  };

  function fmWrite(seconds, newBurst, reg, value) { sound.write(seconds, newBurst, reg, value); }

  function ended(fatal) {
    document.body.dataset.state = fatal ? 'failed' : 'ended';
    message.textContent = fatal ? 'The game stopped: ' + fatal
                                : 'The game has ended. Reload the page to play again.';
    message.hidden = false;
    screenArea.style.cursor = 'default';
    clearTimeout(sound.restTimer);
    if (sound.context) sound.context.close();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else screenArea.requestFullscreen().catch(() => {});
  }

  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.addEventListener('keydown', (event) => {
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      toggleFullscreen();
    }
    sound.start();
  });
  screenArea.addEventListener('mousedown', () => sound.start());
  screenArea.addEventListener('contextmenu', (event) => event.preventDefault());

  // For the browser test and the curious: the sound's state.
  window.chessSound = () => ({
    state: sound.context ? sound.context.state : 'none',
    sampleRate: sound.context ? sound.context.sampleRate : 0,
    applied: sound.report.applied,
    heard: sound.report.heard,
  });

  window.Module = {
    chess: { show, place, waitForEvent, wake, fmWrite, ended },
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: (what) => ended(String(what)),
  };
})();
