// The FM chip's sound where the browser has no AudioWorklet: a browser keeps
// AudioWorklet from a page that is not a secure context (one served over
// plain http from another machine of the network), yet still has Web Audio's
// ScriptProcessorNode. The worklet's own script (opl-worklet.js) runs on the
// page's thread instead, given what the audio thread would give it (its
// processor's base class with a message port, `registerProcessor`,
// `sampleRate` and `currentFrame`), and the node fills each buffer through
// the processor's `process`, so that the sound is the worklet's, sample for
// sample, only later by a buffer.

// Frames of each buffer: about 23 ms at 44.1 kHz.
const bufferFrames = 1024;
// How long the worklet's script may take to register its processor.
const loadWaitMs = 10000;

let processorKind = null;  // a promise of the processor's class, once its script is loading
let portForNext = null;    // the port the processor being made gets

// The two ends of a processor's port: what one end posts, the other's
// onmessage hears.
function portPair() {
  const page = { onmessage: null }, processor = { onmessage: null };
  page.postMessage = (data) => { if (processor.onmessage) processor.onmessage({ data }); };
  processor.postMessage = (data) => { if (page.onmessage) page.onmessage({ data }); };
  return { page, processor };
}

function loadProcessor(url) {
  if (processorKind) return processorKind;
  processorKind = new Promise((resolve, reject) => {
    window.AudioWorkletProcessor = class {
      constructor() { this.port = portForNext; }
    };
    window.registerProcessor = (name, kind) => resolve(kind);
    const script = document.createElement('script');
    script.src = url;
    script.addEventListener('error', () => reject(new Error('its file opl-worklet.js did not load')));
    document.head.append(script);
    setTimeout(() => reject(new Error('its file opl-worklet.js is damaged')), loadWaitMs);
  });
  processorKind.catch(() => { processorKind = null; });
  return processorKind;
}

// A node for `context` that plays the worklet's processor: it has the
// worklet node's port and connect.
export async function scriptProcessorOpl(context, url) {
  window.sampleRate = context.sampleRate;
  window.currentFrame = 0;
  const Kind = await loadProcessor(url);
  const ports = portPair();
  portForNext = ports.processor;
  const processor = new Kind();
  portForNext = null;
  const node = context.createScriptProcessor(bufferFrames, 1, 1);
  node.onaudioprocess = (event) => {
    window.sampleRate = context.sampleRate;
    window.currentFrame = Math.round(event.playbackTime * context.sampleRate);
    processor.process([], [[event.outputBuffer.getChannelData(0)]]);
  };
  return { port: ports.page, connect: (destination) => node.connect(destination) };
}
