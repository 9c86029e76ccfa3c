// The FM chip's sound, made on the audio thread. Each register write comes
// with the sample frame it is due on; the OPL3 emulator (left in the OPL2
// mode a reset gives it: nothing the game writes reaches the OPL3 registers)
// runs at its own rate and is resampled to the output's. The page's build
// puts the emulator (the npm package opl3) in front of this file as OPL3.
'use strict';

const chipRate = 49700;  // the emulator's fixed rate
// The emulator gives a full-level channel about a sixteenth of the range:
// this brings it to the level of the desktop program's emulation.
const gain = 2.25 / 32768;
// The sound card's output passes a coupling capacitor, so a steady level out
// of the chip is no sound. The game relies on it: its silent tone stops the
// phase of a keyed-on channel, which leaves the chip's output at a fixed level.
const couplingCornerHz = 10;
// A chip whose output has not moved for a second with no write has settled;
// it stays so until the next write, so the emulation rests until then.
const settledSamples = chipRate;

class ChessOpl extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chip = new OPL3();
    this.writes = [];  // frame, register, value, ... in the order they came
    this.next = 0;
    this.step = chipRate / sampleRate;
    this.phase = 0;
    this.previous = 0;
    this.current = 0;
    this.unchangedFor = 0;
    this.sample = new Int16Array(2);
    this.pole = Math.exp(-2 * Math.PI * couplingCornerHz / sampleRate);
    this.lastInput = 0;
    this.lastOutput = 0;
    // What the page may ask about: writes applied, samples made that are
    // heard (louder than a hundredth of full scale).
    this.applied = 0;
    this.heard = 0;
    this.reported = { applied: 0, heard: 0 };
    this.port.onmessage = (event) => {
      const { registers, writes } = event.data;
      if (registers) registers.forEach((value, reg) => this.write(reg, value));
      if (writes) for (const item of writes) this.writes.push(item);
    };
  }

  write(reg, value) {
    this.chip.write(0, reg, value);
    this.unchangedFor = 0;
    ++this.applied;
  }

  chipSample() {
    if (this.unchangedFor < settledSamples) {
      this.chip.read(this.sample);
      this.unchangedFor = this.sample[0] === this.current ? this.unchangedFor + 1 : 0;
      return this.sample[0];
    }
    return this.current;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const writes = this.writes;
    for (let i = 0; i < out.length; ++i) {
      const frame = currentFrame + i;
      while (this.next < writes.length && writes[this.next] <= frame) {
        this.write(writes[this.next + 1], writes[this.next + 2]);
        this.next += 3;
      }
      this.phase += this.step;
      while (this.phase >= 1) {
        this.phase -= 1;
        this.previous = this.current;
        this.current = this.chipSample();
      }
      const input = this.previous + (this.current - this.previous) * this.phase;
      this.lastOutput = this.pole * (this.lastOutput + input - this.lastInput);
      this.lastInput = input;
      out[i] = this.lastOutput * gain;
      if (Math.abs(out[i]) > 0.01) ++this.heard;
    }
    if (this.next === writes.length && this.next > 0) {
      writes.length = 0;
      this.next = 0;
    }
    const { applied, heard } = this;
    if ((applied !== this.reported.applied || heard !== this.reported.heard) &&
        currentFrame % 8192 < out.length) {
      this.reported = { applied, heard };
      this.port.postMessage(this.reported);
    }
    return true;
  }
}

registerProcessor('chess-opl', ChessOpl);
