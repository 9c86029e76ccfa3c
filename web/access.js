// The page for a player who cannot see the picture or use a pointer: the
// game's words in a live region that a screen reader reads out (each move,
// a refusal, a take-back, check, whose turn it is, the end), the position on
// request, a move field that plays a typed move ("e2e4", "Nf3") through
// the game's own clicks and answers questions of the board ("n", "?e4",
// "l", "h"), the square cursor's keys, the list of the moves so far, and
// the keyboard's Tab and Enter left to the page's controls.
// The words come from the game (Module.chess.words); nothing here knows the
// rules.
'use strict';

(function () {
  const said = document.getElementById('said');
  const panel = document.getElementById('panel');
  const form = document.getElementById('move-form');
  const field = document.getElementById('move');
  const fieldProblem = document.getElementById('move-problem');
  const readButton = document.getElementById('read-position');
  // The lines the live region keeps: enough to read back the last few events.
  const keptLines = 12;
  let typed = '';
  let problem = '';
  let linesSaid = 0;

  function tell(text) {
    const line = document.createElement('p');
    line.textContent = text;
    said.append(line);
    said.dataset.lines = ++linesSaid;  // all said so far, for the browser test
    while (said.childElementCount > keptLines) said.firstElementChild.remove();
  }

  const running = () => document.body.dataset.state === 'running' && window.Module;

  function readPosition() {
    if (!running()) return;
    window.chessAccess.startSound();
    Module._webReadPosition();
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!running()) return;
    window.chessAccess.startSound();  // the field's keys are the page's, not the game's
    typed = field.value;
    problem = '';
    Module._webTypedMove();
    fieldProblem.textContent = problem;
    if (problem) {
      field.setAttribute('aria-invalid', 'true');
    } else {
      field.removeAttribute('aria-invalid');
      field.value = '';
    }
    window.chessAccess.relayout();
  });
  field.addEventListener('input', () => {
    if (!fieldProblem.textContent) return;
    fieldProblem.textContent = '';
    field.removeAttribute('aria-invalid');
    window.chessAccess.relayout();
  });
  readButton.addEventListener('click', readPosition);

  // Keys for the page's controls stay with them: Tab moves the focus, Enter
  // and Space work a focused button, and what is typed in the move field is
  // the field's. The game's keys reach it only while the game or nothing has
  // the focus; there P reads the position. Alt+Enter is full screen's
  // anywhere.
  const screenArea = document.getElementById('screen');
  window.addEventListener('keydown', (event) => {
    const target = event.target;
    const inField = target instanceof HTMLInputElement;
    const forGame = target === screenArea || target === document.body ||
                    target === document.documentElement || target === document;
    if (inField && event.key === 'Escape') {
      field.value = '';
      event.stopPropagation();
    } else if (event.key === 'Tab' || (!forGame && !(event.altKey && event.key === 'Enter'))) {
      window.chessAccess.startSound();
      event.stopPropagation();
    } else if (!event.ctrlKey && !event.altKey && !event.metaKey && running() && boardKey(event)) {
      // The words' own keys on the game: kept from it and from the browser.
      event.stopPropagation();
      event.preventDefault();
      window.chessAccess.startSound();
    }
  }, true);

  // The position (P), the square cursor (the arrows, Enter or Space on it,
  // / and + for its diagonals and its rank and file), the last move (L),
  // files said as words (F2) and fewer words (F3): true when the key was one.
  const steps = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
  function boardKey(event) {
    const key = event.key;
    if (key === 'p' || key === 'P') readPosition();
    else if (steps[key]) Module._webCursorStep(...steps[key]);
    else if (key === 'Enter' || key === ' ') return Module._webCursorClick() === 1;
    else if (key === '/' || key === '+') Module._webCursorRays(key === '/' ? 1 : 0);
    else if (key === 'l' || key === 'L') Module._webLastMove();
    else if (key === 'F2' || key === 'F3') Module._webWordsSetting(key === 'F2' ? 0 : 1);
    else return false;
    return true;
  }

  // Less motion (the board's slide not shown) and more contrast (each piece
  // outlined against its square), as the reader's system asks.
  const lessMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  const moreContrast = [window.matchMedia('(prefers-contrast: more)'), window.matchMedia('(forced-colors: active)')];
  function seeIt() {
    if (running()) Module._webSeeIt(lessMotion.matches ? 1 : 0, moreContrast.some((m) => m.matches) ? 1 : 0);
  }
  for (const media of [lessMotion, ...moreContrast]) media.addEventListener('change', seeIt);
  new MutationObserver(seeIt).observe(document.body, { attributes: true, attributeFilter: ['data-state'] });

  // The game's moves so far, all of them, in a list a screen reader reads
  // at will; the live region keeps only the last few lines.
  const moveList = document.getElementById('moves');
  function listMoves(text) {
    moveList.replaceChildren(...text.split('\n').filter((line) => line)
      .map((line) => Object.assign(document.createElement('li'), { textContent: line })));
  }

  // The board view. On a phone the whole picture's squares are smaller than
  // the 44 CSS pixels a finger needs (32.5 across on a phone of 390 x 844):
  // there the board's 160 x 160 pixels alone fill the page's width, or its
  // height on a phone on its side, with what the panel says in the bar, and a
  // button shows the whole picture. The squares keep the picture's 4:3
  // shape where that leaves them 44 pixels wide, and are squeezed a little
  // less tall where it would not.
  const fingerSquare = 44;
  const pixelHeight = 1.2;  // a screen pixel's height to its width in the 4:3 picture
  const board = { left: 131, top: 20, side: 160 };  // the board's pixels on the 320 x 200 screen
  const viewButton = document.getElementById('picture-view');
  let wholePicture = false;
  viewButton.addEventListener('click', () => {
    wholePicture = !wholePicture;
    viewButton.textContent = wholePicture ? 'Board view' : 'Whole picture';
    window.chessAccess.relayout();
  });

  // `margin`: the room kept to the board's right and below it for its
  // coordinates.
  function boardView(width, height, barSize, margin = 0) {
    const upright = height >= width;
    const [w, h] = upright ? [width - margin, height - barSize.below - margin]
      : [width - barSize.beside - margin, height - margin];
    let across = Math.min(w / board.side, h / (board.side * pixelHeight));  // CSS px a pixel
    if (across * 20 < fingerSquare) across = Math.min(w / board.side, fingerSquare / 20);
    const down = Math.min(h / board.side, across * pixelHeight);
    const boardWidth = Math.floor(board.side * across), boardHeight = Math.floor(board.side * down);
    const left = Math.floor((w - boardWidth) / 2);
    const top = upright ? 0 : Math.floor((height - boardHeight - margin) / 2);
    const long = 320 * across, short = 200 * down;
    const canvasLeft = left - board.left * across, canvasTop = top - board.top * down;
    const px = (value) => value + 'px';
    const right = 320 - board.left - board.side, bottom = 200 - board.top - board.side;
    return {
      beside: !upright,
      bar: upright ? { left: '0', top: px(boardHeight + margin), width: px(width),
                       height: px(height - boardHeight - margin) }
        : { left: px(left + boardWidth + margin), top: '0', width: px(width - left - boardWidth - margin),
            height: px(height) },
      canvas: { left: px(canvasLeft), top: px(canvasTop), width: px(long), height: px(short), transform: '',
                clipPath: `inset(${px(board.top * down)} ${px(right * across)} ${px(bottom * down)} ` +
                          `${px(board.left * across)})` },
      picture: { x: canvasLeft + long / 2, y: canvasTop + short / 2, long, short, turned: false },
    };
  }

  window.chessAccess = {
    // Whether the board view is in place, for a touch screen whose whole
    // picture has squares this large (and whether it may be: not with a
    // mouse); the button that switches it is offered wherever it helps.
    boardViewFits(square, touch) {
      const small = touch && square < fingerSquare;
      viewButton.hidden = !small || document.body.dataset.state !== 'running';
      return small && !wholePicture;
    },
    boardView,
    // The page's, once it runs.
    relayout() {},
    startSound() {},
    // The game's words: what an event changed, the position read out, a typed
    // move that is none (all read out), and what the panel says.
    words(kind, text) {
      if (kind === 'panel') {
        panel.textContent = text;
        return;
      }
      if (kind === 'moves') {
        listMoves(text);
        return;
      }
      if (kind === 'problem') problem = text;
      tell(text);
    },
    typedText: () => typed,
  };
})();
