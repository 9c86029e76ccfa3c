// The FM chip's register writes played through an AudioWorklet.
import { notices } from './page-failures.js';
import { touchMode } from './page-layout.js';
import { scriptProcessorOpl } from './page-sound-fallback.js';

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
export const sound = {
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
  stops: 0,  // how many times stop() was called: an opening begun before one is given up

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
    this.beginSoon();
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
  // Called at the press of a mouse button: the sound starts at its release
  // (start()), since its notices change the bar's layout, and a button of
  // the bar moved from under the pointer between the press and the release
  // would not be clicked; the writes made meanwhile wait for it.
  press() {
    if (!this.started && document.body.dataset.state === 'running') this.starting = true;
  },
  // Called in the handler of a click's release, a tap or a key: the audio starts after
  // the browser has drawn what that input changed, so it does not hold
  // back the game's answer (the browser still counts the input as the
  // user's permission to play sound).
  start() {
    if (this.started) this.wake();
    if (this.started) return;
    if (document.body.dataset.state !== 'running') {
      if (this.starting) this.failed();  // pressed while the game ran, released after it ended
      return;
    }
    this.started = true;
    this.starting = true;
    this.beginSoon();
  },
  beginSoon() {
    const stops = this.stops;
    requestAnimationFrame(() => setTimeout(() => { if (this.stops === stops) this.begin(); }, 0));
  },
  async begin() {
    // The game may end (stop()) while the context opens: its closing then
    // fails what was being opened, and that is no fault of the sound's.
    const stops = this.stops;
    const given = () => this.stops !== stops;
    const AudioContextKind = window.AudioContext || window.webkitAudioContext;
    const first = !this.opened;
    if (!AudioContextKind) {
      this.failed();
      notices.set('sound', 'This browser cannot play the game\'s sound (it has no Web Audio): ' +
                           'the game plays on silently, and a current browser plays it with sound.');
      return;
    }
    if (first) notices.set('sound', 'Starting the sound…');
    let url;
    try {
      url = await this.worklet;
    } catch (error) {
      if (given()) return;
      this.failed();
      notices.set('sound', 'The sound could not start because its file opl-worklet.js did not load ' +
                           `(${error.message}): the game plays on silently; reload the page for sound.`);
      return;
    }
    if (given()) return;
    try {
      const context = new AudioContextKind({ latencyHint: 'interactive' });
      this.context = context;
      const resumed = context.resume();
      let node;
      if (window.AudioWorkletNode && context.audioWorklet) {
        try {
          await context.audioWorklet.addModule(url);
        } catch (error) {
          if (given()) return;
          throw new Error('its file opl-worklet.js is damaged');
        }
        if (given()) return;
        node = new AudioWorkletNode(context, 'chess-opl', {
          numberOfInputs: 0, outputChannelCount: [1],
        });
      } else {
        // No AudioWorklet (a page that is not a secure context): the same
        // processor on the page's thread.
        node = await scriptProcessorOpl(context, url);
        if (given()) return;
      }
      node.port.onmessage = (event) => { this.report = event.data; };
      node.connect(context.destination);
      node.port.postMessage({ registers: Array.from(this.registers) });
      this.node = node;
      this.opened = true;
      this.starting = false;
      this.playQueued();
      await resumed;
      if (given()) return;
      notices.set('sound', '');
      this.restLater();
    } catch (error) {
      if (given()) return;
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
    this.stops += 1;
    clearTimeout(this.restTimer);
    if (this.context && this.context.state !== 'closed') this.context.close();
    this.context = null;
    this.node = null;
    this.resting = false;
    this.failed();
  },
};

export function fmWrite(seconds, newBurst, reg, value) { sound.write(seconds, newBurst, reg, value); }

// For the browser test and the curious: the sound's state.
window.chessSound = () => ({
  state: sound.context ? sound.context.state : sound.resting ? 'resting' : 'none',
  sampleRate: sound.context ? sound.context.sampleRate : 0,
  applied: sound.before.applied + sound.report.applied,
  heard: sound.before.heard + sound.report.heard,
});
