// The pictures the game hands over, drawn into the canvas.
import { canvas, context } from './page-elements.js';
import { showControls } from './page-controls.js';
import { sound } from './page-sound.js';

// The 320x200 picture, drawn into the canvas a whole number of times as
// large with sharp pixels.
const frame = document.createElement('canvas');
frame.width = 320;
frame.height = 200;
const frameContext = frame.getContext('2d');
const frameImage = frameContext.createImageData(320, 200);

export function draw() {
  context.imageSmoothingEnabled = false;
  context.drawImage(frame, 0, 0, canvas.width, canvas.height);
}

export function show(rgba) {
  frameImage.data.set(rgba);
  frameContext.putImageData(frameImage, 0, 0);
  draw();
  if (document.body.dataset.state === 'loading') {
    document.body.dataset.state = 'running';
    sound.invite();
    showControls();
  }
}
