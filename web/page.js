// The page around the program: the screen as large as the window allows, the
// inspector beside or below it, the controls that press the program's keys,
// touch told apart from scrolling, the state shown as text and kept in the
// address with its moments to go back to, the orbit's sound, recording,
// saving the screen, and starting again.
(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const view = $('inspector');
  const inspectorOn = $('inspector-on');
  const viewBox = $('view-box');
  const soundOn = $('sound-on');
  const stage = $('stage');
  const message = $('message');
  const restart = $('restart');
  const adapter = $('adapter');
  const svgaBuild = document.body.dataset.build === 'velmiran-svga';
  const page = { laidOutFor: '', status: null, frames: 0, firstFrameAt: 0, waits: 0, views: 0, lastViewAt: 0,
    errors: '', startedAt: 0, endedAt: 0, soundSamples: 0, soundPeak: 0, runs: 0 };
  window.velmiranPage = page; // for the tests, and for the curious
  let program = null; // the run's module
  let stateBuffer = 0; // velmiran_page_state's doubles, in the module's memory

  // ---- The address: what it may say, read once when the page opens.

  const defaultStep = -9; // the step 2^-9 the program starts with
  const countLimit = 1e9; // the key script's largest count
  const decimal = /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/;

  // A number as the address and the program's arguments write it: the
  // shortest text that reads back as that double, its exponent without "+"
  // (which an address would read as a space), and -0 kept.
  const numberWritten = (x) => (Object.is(x, -0) ? '-0' : String(x).replace('e+', 'e'));

  // Each parameter's reader gives the value as the page passes it on, or
  // null for one it does not understand. Numbers are passed on as numbers
  // written anew, so the program never sees "00000001".
  const whole = (low, high) => (text) => (/^-?\d{1,16}$/.test(text) &&
    Number(text) >= low && Number(text) <= high ? numberWritten(Number(text)) : null);
  const one = (...values) => (text) => (values.includes(text) ? text : null);
  const parameters = {
    adapter: (v) => (svgaBuild ? null : one('vga', 'ega', 'cga')(v)),
    keys: (v) => v, // the program reads it, and says what is wrong with it
    rate: whole(1, 1000000),
    inspector: one(''),
    sound: one(''),
    c: (v) => {
      const parts = v.split(',');
      if (parts.length !== 2 || !parts.every((p) => decimal.test(p) && Number.isFinite(Number(p))))
        return null;
      return parts.map((p) => numberWritten(Number(p))).join(',');
    },
    st: whole(-25, -5),
    mode: one('auto', 'manual'),
    trail: one('lines', 'points'),
    n: whole(0, 1e15),
    zoom: whole(-200, 200),
  };

  // The parameters that suit, and a line naming those that do not.
  function readAddress(search) {
    const wanted = {};
    const ignored = [];
    for (const [name, value] of new URLSearchParams(search)) {
      const shown = (name + (value ? '=' + value : '')).slice(0, 40);
      const known = Object.prototype.hasOwnProperty.call(parameters, name);
      const read = known ? parameters[name](value) : null;
      if (!known) ignored.push(`${shown} (unknown)`);
      else if (read === null) ignored.push(`${shown} (not understood)`);
      else wanted[name] = read;
    }
    return { wanted, note: ignored.length ? `Ignored in the address: ${ignored.join(', ')}.` : '' };
  }

  // A state as the program's arguments. Without c, st, mode, trail or n they
  // are what they always were; with them, a key script brings the program
  // there: the step, the trail, c, the mode, then n steps at full speed, and
  // the pace once they are done.
  function programArguments(wanted) {
    const args = [];
    if (wanted.adapter) args.push('--adapter', wanted.adapter);
    if ('inspector' in wanted) args.push('--inspector');
    // the plane zoomed about c: after c where the key script brings c
    const zoomed = 'inspector' in wanted && wanted.zoom && wanted.zoom !== '0';
    const stateGiven = ['c', 'st', 'mode', 'trail', 'n'].some((name) => name in wanted);
    const automatic = wanted.mode === 'auto';
    const n = Number(wanted.n || 0);
    const paceLater = wanted.rate && automatic && n > 0;
    if (wanted.rate && !paceLater) args.push('--rate', wanted.rate);
    if (!stateGiven) {
      if (zoomed) args.push('--inspector-zoom', wanted.zoom);
      if ('keys' in wanted) args.push('--keys', wanted.keys);
      return args;
    }
    const tokens = 'keys' in wanted ? [wanted.keys] : [];
    const st = Number(wanted.st ?? defaultStep);
    if (st > defaultStep) tokens.push(`**${st - defaultStep}`);
    if (st < defaultStep) tokens.push(`/*${defaultStep - st}`);
    if (wanted.trail === 'points') tokens.push('L');
    if (wanted.c) tokens.push(`c:${wanted.c}`);
    if (zoomed) tokens.push(`zoom:${wanted.zoom}`);
    if (automatic) tokens.push('A');
    for (let left = n; left > 0; left -= Math.min(left, countLimit))
      tokens.push((automatic ? 'wait:' : 's*') + Math.min(left, countLimit));
    if (paceLater) tokens.push('rate:' + wanted.rate);
    replayTo = n;
    args.push('--keys', tokens.join(' '));
    return args;
  }

  // The state now, as the page reads it from the program.
  function programState() {
    if (!program || !stateBuffer || page.status !== null) return null;
    program._velmiran_page_state(stateBuffer);
    const d = program.HEAPF64.subarray(stateBuffer >> 3, (stateBuffer >> 3) + 10);
    let cycle = '';
    if (!viewBox.hidden) {
      program._velmiran_page_cycle(stateBuffer + 80, 160);
      const bytes = program.HEAPU8.subarray(stateBuffer + 80, stateBuffer + 80 + 160);
      cycle = String.fromCharCode(...bytes.subarray(0, bytes.indexOf(0)));
    }
    return { re: d[0], im: d[1], step: d[2], n: d[3], escape: d[4], automatic: d[5] === 1,
      lines: d[6] === 1, pace: d[7], replaying: d[8] === 1, paused: d[9] === 1, cycle,
      zoom: viewBox.hidden ? 0 : program._velmiran_page_zoom() };
  }

  // The address of a state; "," stays as it is, every value is a number.
  function stateSearch(s) {
    const parts = [];
    if (!svgaBuild && adapter.value !== 'vga') parts.push('adapter=' + adapter.value);
    if (!viewBox.hidden) parts.push('inspector');
    if (s.zoom) parts.push('zoom=' + s.zoom);
    if (soundOn.checked) parts.push('sound');
    parts.push(`c=${numberWritten(s.re)},${numberWritten(s.im)}`, `st=${Math.round(Math.log2(s.step))}`);
    if (s.automatic) parts.push('mode=auto');
    if (!s.lines) parts.push('trail=points');
    if (s.pace) parts.push('rate=' + s.pace);
    if (s.n) parts.push('n=' + s.n);
    return '?' + parts.join('&');
  }

  // ---- Fitting the pictures: the screen as large as the window allows.

  const besideLeast = 300; // the narrowest column the controls take beside the screen
  const viewLeast = { width: 360, height: 720 }; // the inspector's smallest picture
  const viewColumn = 480; // the narrowest column it takes beside the stage

  // The CSS width of a screen `pixels` wide shown in `fitted` CSS pixels:
  // whole device pixels a pixel where that comes to 90 % of fitted, else
  // fitted, smoothed.
  function screenSize(fitted, pixels) {
    const ratio = window.devicePixelRatio || 1;
    const times = Math.floor((fitted * ratio + 0.01) / pixels);
    const whole = times * pixels / ratio;
    if (times >= 1 && whole >= 0.9 * fitted) return { width: whole, smooth: false };
    return { width: Math.floor(fitted), smooth: true };
  }

  function place(element, width, height, smooth) {
    element.style.width = width + 'px';
    element.style.height = height + 'px';
    element.classList.toggle('smooth', smooth);
  }

  // The height the status and the orbit's controls take in a stage `width`
  // CSS pixels wide, the screen above them; the other controls may be a
  // scroll away. It stays while the program runs: the status's lines are
  // fixed, nothing appears or goes.
  function panelHeight(width) {
    stage.style.width = width + 'px';
    stage.classList.remove('beside');
    const top = $('panel').getBoundingClientRect().top;
    return $('controls').firstElementChild.getBoundingClientRect().bottom - top + 8;
  }

  // The screen's width in a stage: above the controls, or beside them where
  // that makes it a tenth larger or more.
  function screenRoom(width, height) {
    const above = Math.min(width, (height - panelHeight(width)) * 4 / 3);
    const beside = Math.min(width - besideLeast, height * 4 / 3);
    return beside >= 1.1 * above ? { width: beside, beside: true } : { width: above, beside: false };
  }

  // The inspector's picture in CSS pixels, one CSS pixel a pixel so that its
  // text reads at its own size: a column of the window's height beside the
  // stage, or below everything at the window's width, tall enough for its
  // one-column form. Never smaller than the inspector's least.
  function viewRoom(width, height, beside) {
    const wanted = beside || width >= height ? { width, height } : { width, height: 2 * width + 440 };
    return { width: Math.max(viewLeast.width, Math.floor(wanted.width)),
      height: Math.max(viewLeast.height, Math.floor(wanted.height)) };
  }

  // The inspector asked for a picture of the room's size, laid out for it,
  // and shown at one CSS pixel a pixel once it has it (its text at its own
  // size); scaled into the room until then.
  let viewAsked = '';
  function showViewIn(roomSize) {
    const asked = `${roomSize.width}x${roomSize.height}`;
    const has = view.width === roomSize.width && view.height === roomSize.height;
    // asked once for each room: a size the room has not changed for is kept
    if (has) viewAsked = asked;
    else if (viewAsked !== asked && program && page.status === null &&
        program.velmiran.setViewSize(roomSize.width, roomSize.height)) viewAsked = asked;
    const scale = has ? 1 : Math.min(roomSize.width / view.width, roomSize.height / view.height);
    const ratio = window.devicePixelRatio || 1;
    const whole = Math.abs(scale * ratio - Math.round(scale * ratio)) < 0.01;
    place(view, view.width * scale, view.height * scale, !whole);
    placeZoom(scale);
  }

  // Where the parameter plane lies below the Julia set (the one-column
  // form), the zoom buttons go over its top right, beside the plane they
  // zoom; else above the picture's top right, which the plane is.
  function placeZoom(scale) {
    const zoom = $('zoom');
    const at = stateBuffer + 80 + 160;
    const stacked = program && stateBuffer && program._velmiran_page_plane(at) &&
      program.HEAP32[(at >> 2) + 1] > 8;
    zoom.classList.toggle('over', !!stacked);
    page.plane = null;
    if (!stacked) return;
    const [left, top, side] = program.HEAP32.subarray(at >> 2, (at >> 2) + 3);
    page.plane = { left, top, side };
    zoom.style.top = `${top * scale + 4}px`;
    zoom.style.left = `${(left + side) * scale - zoom.offsetWidth - 4}px`;
  }

  // The screen beside or above the controls; with the inspector open, its
  // column beside them where the screen keeps seven tenths of its size
  // without it, else the inspector below everything.
  function fit() {
    const width = document.documentElement.clientWidth || window.innerWidth;
    const height = window.innerHeight;
    page.laidOutFor = `${window.innerWidth}x${height}`;
    let stageWidth = width;
    let screen = screenRoom(width, height);
    let viewBeside = false;
    if (!viewBox.hidden && width - viewColumn >= besideLeast) {
      const narrowed = screenRoom(width - viewColumn, height);
      viewBeside = narrowed.width >= 0.7 * screen.width;
      if (viewBeside) {
        screen = narrowed;
        stageWidth = width - viewColumn;
      }
    }
    if (!viewBeside) panelHeight(width);
    stage.style.width = viewBeside ? stageWidth + 'px' : '';
    stage.classList.toggle('beside', screen.beside);
    const size = screenSize(screen.width, canvas.width);
    place(canvas, size.width, size.width * 3 / 4, size.smooth);
    if (viewBox.hidden) return;
    (viewBeside ? $('layout') : $('below')).append(viewBox);
    // beside, the column holds the zoom buttons above the picture
    showViewIn(viewBeside ? viewRoom(width - stageWidth, height - $('zoom').offsetHeight, true) :
      viewRoom(width, height, false));
  }
  window.addEventListener('resize', fit);

  // ---- The status: the numbers that matter as text, and a few announcements.

  const readout = $('readout');
  const announce = $('announce');
  let replayTo = 0; // the n a replay from the address goes to
  let shownState = null;

  function numberText(v) {
    return String(v).replace('-', '−');
  }

  function cText(re, im) {
    const sign = im < 0 || Object.is(im, -0) ? '−' : '+';
    return `${numberText(re)} ${sign} ${numberText(Math.abs(im))}i`;
  }

  const paceText = (rate) => rate ? `${rate} step${rate === 1 ? '' : 's'}/s` : 'full speed';

  // The readout in two lines of two halves each (four lines on a narrow
  // screen), each cut short where it is too long: nothing below it moves.
  function readoutLines(s) {
    const join = (items) => items.filter(Boolean).join(' · ');
    return [
      [`c = ${cText(s.re, s.im)}`,
        join([`step 2^${numberText(Math.round(Math.log2(s.step)))} = ${s.step}`, `n = ${s.n}`])],
      [join([s.escape ? `left the plot at step ${s.escape}` : '',
        s.automatic ? `automatic, ${paceText(s.pace)}${s.paused ? ', paused' : ''}` : 'manual',
        s.lines ? 'lines' : 'points']),
      join([s.cycle, s.replaying && replayTo ? `replaying to step ${replayTo}: any key stops` : ''])],
    ];
  }

  function showReadout(lines) {
    const text = lines.flat().join('|');
    if (readout.dataset.text === text) return;
    readout.dataset.text = text;
    readout.replaceChildren(...lines.map((halves, i) => {
      const line = document.createElement('div');
      line.className = 'line';
      if (i > 0) line.append(breakText());
      halves.forEach((half, k) => {
        if (k > 0 && half) line.append(breakText());
        const part = document.createElement('span');
        part.className = 'half';
        part.textContent = half;
        part.title = half;
        line.append(part);
      });
      return line;
    }));
  }

  // The items' separator as text, for the page's text and its readers; the
  // lines show it by their places.
  function breakText() {
    const gap = document.createElement('span');
    gap.className = 'break';
    gap.textContent = ' · ';
    return gap;
  }

  function showState(s) {
    showReadout(readoutLines(s));
    // Announced: an escape, a cycle found and a change of mode, not every step.
    if (shownState && !s.replaying) {
      const period = (state) => /period (\d+)/.exec(state.cycle)?.[1];
      if (s.escape && s.escape !== shownState.escape)
        announceText(`The orbit left the plot area at step ${s.escape}.`);
      else if (period(s) && period(s) !== period(shownState))
        announceText(`A cycle is found: ${s.cycle.replace(/^cycle: /, '')}.`);
      else if (s.automatic !== shownState.automatic)
        announceText(s.automatic ? 'Automatic mode.' : 'Manual mode.');
    }
    shownState = s;
    // The c field shows c, to edit, unless it is being edited.
    if (!$('c-form').contains(document.activeElement) && !s.replaying) cField.value = cText(s.re, s.im);
    $('mode').setAttribute('aria-pressed', String(s.automatic));
    $('trail').setAttribute('aria-pressed', String(!s.lines));
    showPause(s);
    showPace(s.pace);
  }

  function announceText(text) {
    announce.textContent = text;
    announce.title = text;
  }

  // Pause is the key that pauses automatic mode (Space), and Resume the key
  // that ends the pause; in manual mode there is nothing to pause.
  function showPause(s) {
    const pause = $('pause');
    pause.disabled = !s.automatic;
    pause.textContent = s.paused ? 'Resume' : 'Pause';
    pause.setAttribute('aria-label', s.paused ? 'Resume automatic stepping (Space)' :
      'Pause automatic stepping (Space)');
  }

  // A few times a second: the status, the controls, and the address, which
  // follows the state without reloading the page. Before each change of c,
  // the step, the mode or the trail, and before the counter goes back, the
  // moment is kept as an entry of the address's history, so that Back
  // brings it back as Undo does; a drag is one change, kept as it ends.
  const undoDepth = 32;
  let lastSearch = null;
  let followed = null; // the state the address shows
  let newestMoment = 0;
  let dragging = false;

  const momentAt = () => history.state?.velmiranMoment ?? 0;

  function isNewMoment(before, now) {
    return before.re !== now.re || before.im !== now.im || before.step !== now.step ||
      before.automatic !== now.automatic || before.lines !== now.lines || now.n < before.n;
  }

  function follow() {
    const s = programState();
    if (!s) return;
    showState(s);
    // the address stays with the moment the next run starts at
    if (s.replaying || dragging || startAgainWith) return;
    const search = stateSearch(s);
    if (followed && isNewMoment(followed, s)) {
      newestMoment = momentAt() + 1;
      history.pushState({ velmiranMoment: newestMoment }, '', search);
    } else if (search !== lastSearch) {
      history.replaceState(history.state, '', search);
    }
    lastSearch = search;
    followed = s;
    showUndo();
  }
  setInterval(follow, 250);

  canvas.addEventListener('pointerdown', () => {
    dragging = true;
  });
  for (const type of ['pointerup', 'pointercancel'])
    window.addEventListener(type, () => {
      dragging = false;
    });

  function showUndo() {
    const at = momentAt();
    $('undo').disabled = !(at > 0 && at > newestMoment - undoDepth);
  }

  $('undo').addEventListener('click', () => {
    if (!$('undo').disabled) history.back();
  });

  // Back (Undo, or the browser's) to a moment: the program starts again there.
  window.addEventListener('popstate', () => {
    const wanted = readAddress(location.search).wanted;
    lastSearch = location.search;
    showUndo();
    if (!program || page.status !== null) run(wanted);
    else {
      startAgainWith = wanted;
      program.velmiran.end();
    }
  });

  // ---- The controls: each presses the key the keyboard would.

  const keyEvents = {
    s: ['s', 'KeyS'], a: ['a', 'KeyA'], r: ['r', 'KeyR'], l: ['l', 'KeyL'], '/': ['/', 'Slash'],
    '*': ['*', 'Digit8', true], ' ': [' ', 'Space'], Up: ['ArrowUp', 'ArrowUp'],
    Down: ['ArrowDown', 'ArrowDown'], Left: ['ArrowLeft', 'ArrowLeft'],
    Right: ['ArrowRight', 'ArrowRight'],
  };

  function press(name) {
    if (program && page.status === null) program.velmiran.press(...keyEvents[name]);
  }

  const focusScreen = () => canvas.focus({ preventScroll: true });

  // A held arrow repeats as a held key does: after half a second, thirty a
  // second. A finger presses as it lifts or once held, so that a swipe that
  // starts on an arrow scrolls the page and presses nothing.
  function holdToRepeat(button, name) {
    let timer = 0;
    let fingerDown = false;
    const stop = () => {
      clearTimeout(timer);
      clearInterval(timer);
      timer = 0;
      fingerDown = false;
    };
    const repeat = () => {
      timer = setInterval(() => press(name), 33);
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button > 0) return;
      stop();
      if (event.pointerType === 'touch') {
        fingerDown = true;
        timer = setTimeout(() => {
          fingerDown = false;
          press(name);
          repeat();
        }, 500);
        return;
      }
      event.preventDefault();
      press(name);
      timer = setTimeout(repeat, 500);
    });
    button.addEventListener('pointerup', () => {
      if (fingerDown) press(name);
      stop();
    });
    for (const type of ['pointercancel', 'pointerleave', 'blur']) {
      button.addEventListener(type, stop);
    }
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    // Enter or Space on the focused button: one press (a pointer's click was
    // pressed already on pointerdown).
    button.addEventListener('click', (event) => {
      if (event.detail === 0) press(name);
    });
  }

  for (const button of document.querySelectorAll('[data-key]')) {
    if (button.hasAttribute('data-hold')) holdToRepeat(button, button.dataset.key);
    else button.addEventListener('click', () => press(button.dataset.key));
  }

  // The pace: a slider along the wheel's 1-2-5 ladder from 1 step a second,
  // its top full speed.
  const pace = $('pace');
  const ladder = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 0];
  function showPace(rate) {
    $('pace-shown').textContent = paceText(rate);
    if (document.activeElement !== pace) {
      const rung = ladder.findIndex((r) => rate && r >= rate);
      pace.value = rung >= 0 ? rung : ladder.length - 1;
    }
    pace.setAttribute('aria-valuetext', $('pace-shown').textContent);
  }
  pace.addEventListener('input', () => {
    const rate = ladder[Number(pace.value)];
    if (program && page.status === null) program.velmiran.setPace(rate);
    showPace(rate);
  });

  // ---- c typed exactly, as the key script's c:RE,IM.

  const cField = $('c-field');
  const cError = $('c-error');

  // c as people write it, the page's own way among them: "−0.75 + 0.1i",
  // "-0.75, 0.1", "-0.75 0.1", and with a decimal comma where no comma
  // separates: "-0,75; 0,1", "−0,75 + 0,1i". Null when it is none of these.
  function parseC(text) {
    const t = text.replace(/[\u2212\u2013\uFE63\uFF0D]/g, '-').trim().replace(/^c\s*=\s*/i, '');
    const number = (part) => {
      const p = part.replace(/\s+/g, '');
      return decimal.test(p) && Number.isFinite(Number(p)) ? Number(p) : null;
    };
    let parts;
    if (/i$/i.test(t)) {
      // split before the last sign that is not the first nor an exponent's
      const body = t.slice(0, -1).replace(/,/g, '.');
      let at = -1;
      for (const found of body.matchAll(/[-+]/g))
        if (found.index > 0 && !/e/i.test(body[found.index - 1])) at = found.index;
      const im = (at > 0 ? body.slice(at) : body).replace(/\s+/g, '');
      parts = [at > 0 ? body.slice(0, at) : '0', /^[-+]?$/.test(im) ? im + '1' : im];
    } else if (t.includes(';')) {
      parts = t.split(';').map((part) => part.replace(',', '.'));
    } else {
      parts = t.split(t.includes(',') ? ',' : /\s+/);
    }
    if (parts.length !== 2) return null;
    const [re, im] = parts.map(number);
    return re === null || im === null ? null : { re, im };
  }

  function showCError(text) {
    cError.textContent = text;
    cField.setAttribute('aria-invalid', String(Boolean(text)));
    if (text) cError.scrollIntoView({ block: 'nearest' });
  }

  $('c-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const c = parseC(cField.value);
    if (!c) {
      showCError('c takes two decimal numbers, as −0.75 + 0.1i or −0.75, 0.1.');
      return;
    }
    showCError('');
    if (program && page.status === null) program.velmiran.setC(c.re, c.im);
  });
  cField.addEventListener('input', () => showCError(''));

  // ---- Touch on the screen: a tap sets c, as a click does; a press held
  // still for half a second, then dragged, moves it, as does any drag while
  // Move c is on. Every other swipe is the browser's and scrolls the page,
  // and a pinch zooms it.

  const holdMs = 500;
  const stillPx = 10; // how far a finger may wander and still tap or hold
  const moveC = $('move-c');
  const cue = $('hold-cue');
  const touch = { id: null, x: 0, y: 0, timer: 0, held: false, fingers: new Set() };

  function showCue(state, x, y) {
    cue.className = state;
    if (!state) return;
    const box = canvas.getBoundingClientRect();
    cue.style.left = (x - box.left) + 'px';
    cue.style.top = (y - box.top) + 'px';
  }

  function endTouch() {
    clearTimeout(touch.timer);
    touch.id = null;
    touch.held = false;
    showCue('');
  }

  function pointTo(kind, x, y) {
    if (program && page.status === null) program.velmiran.pointer(kind, x, y);
  }

  function holdTouch() {
    touch.held = true;
    showCue('held', touch.x, touch.y);
    pointTo(0, touch.x, touch.y);
  }

  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch') return;
    touch.fingers.add(event.pointerId);
    if (touch.fingers.size > 1) {
      if (touch.held) pointTo(2, touch.x, touch.y);
      endTouch(); // a pinch: the browser's
      return;
    }
    focusScreen();
    Object.assign(touch, { id: event.pointerId, x: event.clientX, y: event.clientY, held: false });
    if (moveC.getAttribute('aria-pressed') === 'true') {
      holdTouch();
      return;
    }
    showCue('holding', touch.x, touch.y);
    touch.timer = setTimeout(holdTouch, holdMs);
  });

  canvas.addEventListener('pointermove', (event) => {
    if (event.pointerId !== touch.id) return;
    if (touch.held) {
      touch.x = event.clientX;
      touch.y = event.clientY;
      pointTo(1, touch.x, touch.y);
    } else if (Math.hypot(event.clientX - touch.x, event.clientY - touch.y) > stillPx) {
      endTouch(); // a swipe
    }
  });

  for (const type of ['pointerup', 'pointercancel']) {
    canvas.addEventListener(type, (event) => {
      touch.fingers.delete(event.pointerId);
      if (event.pointerId !== touch.id) return;
      if (touch.held) {
        if (type === 'pointerup') pointTo(1, event.clientX, event.clientY);
        pointTo(2, touch.x, touch.y);
      } else if (type === 'pointerup') {
        pointTo(0, touch.x, touch.y);
        pointTo(2, touch.x, touch.y);
      }
      endTouch();
    });
  }

  // Once a drag moves c the page must not scroll under it.
  canvas.addEventListener('touchmove', (event) => {
    if (touch.held) event.preventDefault();
  }, { passive: false });
  canvas.addEventListener('contextmenu', (event) => {
    if (touch.id !== null) event.preventDefault();
  });

  moveC.addEventListener('click', () => {
    const on = moveC.getAttribute('aria-pressed') !== 'true';
    moveC.setAttribute('aria-pressed', String(on));
    canvas.classList.toggle('moving', on);
  });

  // ---- Starting again: another adapter or the inspector, with the same state.

  let startAgainWith = null; // the arguments of the next run, once this one has ended

  function startAgain(change) {
    const s = programState();
    const wanted = readAddress(s ? stateSearch(s) : location.search).wanted;
    change(wanted);
    if (!program || page.status !== null) {
      run(wanted);
      return;
    }
    startAgainWith = wanted;
    program.velmiran.end();
  }

  adapter.addEventListener('change', () => {
    startAgain((wanted) => {
      if (adapter.value === 'vga') delete wanted.adapter;
      else wanted.adapter = adapter.value;
    });
  });

  // Ticked, the program starts again with the inspector; unticked, the
  // inspector closes and the run goes on without it.
  inspectorOn.addEventListener('change', () => {
    if (inspectorOn.checked) {
      startAgain((wanted) => {
        wanted.inspector = '';
      });
      return;
    }
    if (program) program.velmiran.closeView();
    viewBox.hidden = true;
    fit();
    follow();
    focusScreen();
  });
  // The inspector takes no pointer but the pinch of its parameter plane,
  // and the keys stay the screen's.
  view.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    focusScreen();
  });
  // Each button zooms by a factor of 2.
  $('zoom-in').addEventListener('click', () => {
    if (program) program.velmiran.zoomView(2);
    focusScreen();
  });
  $('zoom-out').addEventListener('click', () => {
    if (program) program.velmiran.zoomView(-2);
    focusScreen();
  });
  $('to-centre').addEventListener('click', () => {
    if (program) program.velmiran.toCentre();
    focusScreen();
  });

  // The orbit heard, from this tick or the next key or click on, as browsers
  // let a page sound only after the user has done something on it.
  soundOn.addEventListener('change', () => {
    if (program) program.velmiran.setSound(soundOn.checked);
    follow();
    if (/(^\?|&)sound(&|=|$)/.test(location.search) !== soundOn.checked)
      history.replaceState(history.state, '', soundSearch(soundOn.checked));
    focusScreen();
  });

  // The address with ?sound set or not, when no run tells the state.
  function soundSearch(on) {
    const params = new URLSearchParams(location.search);
    if (on) params.set('sound', '');
    else params.delete('sound');
    const query = params.toString().replace(/=(&|$)/g, '$1');
    return query ? '?' + query : location.pathname;
  }

  // ---- Saving, linking, recording.

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  $('save').addEventListener('click', () => {
    canvas.toBlob((blob) => download(blob, document.body.dataset.build + '.png'), 'image/png');
    focusScreen();
  });

  // The clipboard where the browser allows it (a secure context), else the
  // older copy command, else a field to copy from. A file's link opens only
  // where the file is.
  async function copyText(text) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      const scratch = document.createElement('textarea');
      scratch.value = text;
      scratch.setAttribute('readonly', '');
      scratch.className = 'visually-hidden';
      document.body.append(scratch);
      scratch.select();
      let copied = false;
      try {
        copied = document.execCommand('copy');
      } catch {
        copied = false;
      }
      scratch.remove();
      focusScreen();
      return copied;
    }
  }

  $('copy-link').addEventListener('click', async () => {
    follow();
    const link = $('link');
    const fromFile = location.protocol === 'file:';
    const where = fromFile ? ' It opens only on this computer: to share it, serve the page ' +
      '(make web-serve) and copy the link from there.' : '';
    if (await copyText(location.href)) {
      link.hidden = true;
      message.textContent = 'The link is copied.' + where;
      return;
    }
    link.value = location.href;
    link.hidden = false;
    link.focus({ preventScroll: true });
    link.select();
    message.textContent = 'Copy the link from the field.' + where;
  });

  // The screen, and the inspector beside it when open, drawn into one canvas
  // at each animation frame and recorded by the browser as WebM, where it
  // records WebM.
  const record = $('record');
  let recorder = null;
  const webm = 'video/webm';
  record.hidden = typeof MediaRecorder === 'undefined' || !HTMLCanvasElement.prototype.captureStream ||
    (MediaRecorder.isTypeSupported && !MediaRecorder.isTypeSupported(webm));

  function showRecording(on) {
    record.textContent = on ? 'Stop recording' : 'Record';
    record.setAttribute('aria-pressed', String(on));
  }

  record.addEventListener('click', () => {
    if (recorder) {
      recorder.stop();
      return;
    }
    const film = document.createElement('canvas');
    const context = film.getContext('2d', { alpha: false });
    const chunks = [];
    let drawing = 0;
    const draw = () => {
      const screenHeight = Math.round(canvas.width * 3 / 4);
      const withView = !viewBox.hidden;
      const width = canvas.width + (withView ? Math.round(view.width * screenHeight / view.height) : 0);
      if (film.width !== width || film.height !== screenHeight) {
        film.width = width;
        film.height = screenHeight;
      }
      context.imageSmoothingEnabled = false;
      context.drawImage(canvas, 0, 0, canvas.width, screenHeight);
      if (withView) context.drawImage(view, canvas.width, 0, width - canvas.width, screenHeight);
      drawing = requestAnimationFrame(draw);
    };
    draw();
    try {
      recorder = new MediaRecorder(film.captureStream(30), { mimeType: webm });
      recorder.ondataavailable = (event) => chunks.push(event.data);
      recorder.onstop = () => {
        cancelAnimationFrame(drawing);
        download(new Blob(chunks, { type: webm }), document.body.dataset.build + '.webm');
        recorder = null;
        showRecording(false);
      };
      recorder.start(1000);
    } catch (error) {
      cancelAnimationFrame(drawing);
      recorder = null;
      message.textContent = `This browser cannot record the screen (${error.name}); ` +
        'Save PNG still saves it.';
      return;
    }
    showRecording(true);
  });

  // After the run has ended the controls that press keys can do nothing.
  function showRunning(running) {
    for (const control of document.querySelectorAll('[data-key], #pace, #c-form input, ' +
      '#c-form button, #zoom button, #move-c, #sound-on')) control.disabled = !running;
    if (running) showPause({ automatic: false, paused: false });
  }

  // ---- Running the program.

  // The program's WebAssembly is in the page gzip-compressed, as base64: the
  // browser inflates it once, for every run. A browser that cannot says so
  // on the page, as a failed run.
  const wasmBinary = Promise.resolve().then(() => {
    const text = atob($('program-wasm').textContent);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    const inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(inflated).arrayBuffer();
  });

  function ended(status) {
    page.endedAt = performance.now();
    page.status = status;
    if (startAgainWith) {
      const wanted = startAgainWith;
      startAgainWith = null;
      run(wanted);
      return;
    }
    if (status === 255) message.textContent = 'The run has ended (Esc).';
    else if (status !== 0) message.textContent = page.errors || 'The program stopped.';
    else message.textContent = 'The run has ended.';
    restart.hidden = false;
    showRunning(false);
    restart.focus({ preventScroll: true });
  }

  function run(wanted) {
    message.textContent = opened.note;
    restart.hidden = true;
    showRunning(true);
    Object.assign(page, { status: null, frames: 0, firstFrameAt: 0, waits: 0, views: 0,
      lastViewAt: 0, errors: '', startedAt: performance.now(), endedAt: 0, soundSamples: 0,
      soundPeak: 0 });
    page.runs++;
    program = null;
    viewAsked = '';
    replayTo = 0;
    shownState = null;
    followed = null;
    announce.textContent = '';
    adapter.value = wanted.adapter || 'vga';
    inspectorOn.checked = 'inspector' in wanted;
    soundOn.checked = 'sound' in wanted;
    const args = [document.body.dataset.build].concat(programArguments(wanted));
    wasmBinary.then((binary) => createVelmiran({
      wasmBinary: binary,
      canvas,
      view,
      soundOn: soundOn.checked,
      onSound(samples) {
        page.soundSamples += samples.length;
        for (const s of samples) page.soundPeak = Math.max(page.soundPeak, Math.abs(s));
      },
      print() {}, // the bells, which the program also rings itself
      printErr(text) {
        page.errors += (page.errors ? '\n' : '') + text;
        message.textContent = text;
      },
      onScreenSize: fit,
      onLeaveScreen() {
        document.querySelector('#controls button').focus({ preventScroll: true });
      },
      onWait() {
        page.waits++;
      },
      onFrame() {
        if (page.frames++ === 0) page.firstFrameAt = performance.now();
      },
      onViewOpen() {
        viewBox.hidden = false;
        fit();
      },
      onView() {
        page.views++;
        page.lastViewAt = performance.now();
      },
    })).then((module) => {
      program = module;
      // the doubles, the cycle's line, then the plane's place
      stateBuffer = program._malloc(8 * 10 + 160 + 4 * 3);
      const argv = program._malloc(4 * (args.length + 1));
      // Each allocation may grow the memory, which replaces its views:
      // the view is taken after it.
      args.forEach((arg, i) => {
        const text = program.allocateUTF8(arg);
        program.HEAPU32[(argv >> 2) + i] = text;
      });
      program.HEAPU32[(argv >> 2) + args.length] = 0;
      return program.ccall('velmiran_page_run', 'number', ['number', 'number'],
        [args.length, argv], { async: true });
    }).then(ended, (error) => {
      page.errors += String(error);
      ended(1);
    });
  }

  // ---- Served, the page can be installed and is kept for use without the
  // server: its manifest and the service worker beside it. Opened from a file
  // it stays the one file and asks for nothing.

  function offerToKeep() {
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return;
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = document.body.dataset.build + '.webmanifest';
    document.head.append(manifest);
    // a server without it, or no secure context (plain http to another machine): not kept
    if (navigator.serviceWorker) navigator.serviceWorker.register('velmiran-sw.js').catch(() => {});
  }
  offerToKeep();

  // After Esc the page starts again at the moment before it: the address
  // is brought up to date as Esc comes, before the program takes it.
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && event.target === canvas) follow();
  }, true);
  restart.addEventListener('click', () => {
    run(readAddress(location.search).wanted);
    focusScreen();
  });

  if (svgaBuild) $('adapter-choice').hidden = true;
  const opened = readAddress(location.search);
  fit();
  run(opened.wanted);
})();
