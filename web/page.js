// The page around the program: the canvas sized to whole device pixels, the
// inspector beside or below it, the controls that press the program's keys,
// the state shown as text and kept in the address, the orbit's sound,
// recording, saving the screen, and starting again.
(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const view = $('inspector');
  const inspectorOn = $('inspector-on');
  const zoom = $('zoom');
  const enlarge = $('enlarge');
  const soundOn = $('sound-on');
  const frame = $('frame');
  const message = $('message');
  const restart = $('restart');
  const adapter = $('adapter');
  const svgaBuild = document.body.dataset.build === 'velmiran-svga';
  const page = { status: null, frames: 0, firstFrameAt: 0, waits: 0, views: 0, lastViewAt: 0,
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
    const d = program.HEAPF64.subarray(stateBuffer >> 3, (stateBuffer >> 3) + 9);
    let cycle = '';
    if (!view.hidden) {
      program._velmiran_page_cycle(stateBuffer + 72, 160);
      const bytes = program.HEAPU8.subarray(stateBuffer + 72, stateBuffer + 72 + 160);
      cycle = String.fromCharCode(...bytes.subarray(0, bytes.indexOf(0)));
    }
    return { re: d[0], im: d[1], step: d[2], n: d[3], escape: d[4], automatic: d[5] === 1,
      lines: d[6] === 1, pace: d[7], replaying: d[8] === 1, cycle,
      zoom: view.hidden ? 0 : program._velmiran_page_zoom() };
  }

  // The address of a state; "," stays as it is, every value is a number.
  function stateSearch(s) {
    const parts = [];
    if (!svgaBuild && adapter.value !== 'vga') parts.push('adapter=' + adapter.value);
    if (!view.hidden) parts.push('inspector');
    if (s.zoom) parts.push('zoom=' + s.zoom);
    if (soundOn.checked) parts.push('sound');
    parts.push(`c=${numberWritten(s.re)},${numberWritten(s.im)}`, `st=${Math.round(Math.log2(s.step))}`);
    if (s.automatic) parts.push('mode=auto');
    if (!s.lines) parts.push('trail=points');
    if (s.pace) parts.push('rate=' + s.pace);
    if (s.n) parts.push('n=' + s.n);
    return '?' + parts.join('&');
  }

  // ---- Fitting the pictures: whole device pixels where they fit.

  // The CSS width at which pixels show as a whole number of device pixels
  // each, the largest within fitted. Where that would leave the picture
  // smaller than least of the room (one device pixel a pixel on a phone), it
  // fills the room instead, still sampled nearest while no pixel shrinks below
  // a device pixel, which drops none. Smooth: it must shrink.
  function screenSize(fitted, pixels, least) {
    const ratio = window.devicePixelRatio || 1;
    const times = Math.floor((fitted * ratio + 0.01) / pixels);
    const whole = times * pixels / ratio;
    if (times >= 1 && whole >= fitted * least) return { width: whole, smooth: false };
    return { width: fitted, smooth: fitted * ratio < pixels };
  }

  function place(element, width, height, smooth) {
    element.style.width = width + 'px';
    element.style.height = height + 'px';
    element.classList.toggle('smooth', smooth);
  }

  const portrait = () => window.innerHeight > window.innerWidth;

  // The room for the pictures: the window less the status and the controls,
  // but never so little that a phone's screen shrinks to nothing. In portrait
  // the screen and the inspector below it take the whole width, as does a
  // narrow screen alone, and the page scrolls.
  function room() {
    const width = frame.clientWidth || window.innerWidth;
    if (portrait() && (width < 600 || !view.hidden)) return { width, height: 1e6 };
    const others = $('status').offsetHeight + $('controls').offsetHeight + message.offsetHeight + 16;
    return { width, height: Math.max(window.innerHeight - others, window.innerHeight * 0.45, 180) };
  }

  // Enlarged, the inspector goes below the screen up to its own size in CSS
  // pixels, in whole device pixels where it can, and never taller than most
  // of the window: touch and the wheel on it are its own, so some of the page
  // must stay in view to scroll by.
  function enlargedWidth() {
    const aspect = view.width / view.height;
    const fitted = Math.min(view.width, window.innerHeight * 0.8 * aspect);
    return screenSize(fitted, view.width, 0);
  }

  // Every screen mode filled a 4:3 monitor. The inspector goes beside the
  // screen at its height, or below it at its width, whichever leaves the
  // screen larger; the screen then snaps to whole device pixels, smoothed only
  // where it must shrink below one, and the inspector follows its edge.
  // Stacked in portrait, a whole size must come close to the full width.
  function fit() {
    const { width, height } = room();
    const enlarged = !view.hidden && enlarge.getAttribute('aria-pressed') === 'true';
    frame.classList.toggle('enlarged', enlarged);
    let screenWidth;
    let beside = !enlarged;
    const aspect = view.width / view.height;
    if (view.hidden || enlarged) {
      screenWidth = Math.min(width, height * 4 / 3);
    } else {
      const besideHeight = Math.min(height, width / (4 / 3 + aspect));
      const belowWidth = Math.min(width, height / (3 / 4 + 1 / aspect));
      beside = besideHeight * 4 / 3 >= belowWidth;
      screenWidth = beside ? besideHeight * 4 / 3 : belowWidth;
    }
    const stacked = !view.hidden && !beside && portrait();
    const size = screenSize(screenWidth, canvas.width, stacked ? 0.9 : 2 / 3);
    const shown = Math.floor(size.width);
    const shownHeight = Math.floor(shown * 3 / 4);
    place(canvas, shown, shownHeight, size.smooth);
    frame.style.flexDirection = view.hidden ? '' : beside ? 'row' : 'column';
    if (view.hidden) return;
    if (enlarged) {
      // unrounded: a whole number of device pixels need not be of CSS pixels
      const large = enlargedWidth();
      place(view, large.width, large.width / aspect, large.smooth);
      return;
    }
    const viewWidth = beside ? Math.floor(shownHeight * aspect) : shown;
    const viewHeight = beside ? shownHeight : Math.floor(shown / aspect);
    const ratio = window.devicePixelRatio || 1;
    place(view, viewWidth, viewHeight, viewWidth * ratio < view.width);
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

  function showState(s) {
    const sign = s.im < 0 || Object.is(s.im, -0) ? '−' : '+';
    const items = [
      `c = ${numberText(s.re)} ${sign} ${numberText(Math.abs(s.im))}i`,
      `step 2^${numberText(Math.round(Math.log2(s.step)))} = ${s.step}`,
      `n = ${s.n}`,
      s.escape ? `left the plot at step ${s.escape}` : '',
      s.automatic ? `automatic, ${s.pace ? s.pace + ' steps/s' : 'full speed'}` : 'manual',
      s.lines ? 'lines' : 'points',
      s.cycle,
      s.replaying && replayTo ? `replaying to step ${replayTo}: any key stops` : '',
    ].filter(Boolean);
    const text = items.join(' · ');
    if (readout.dataset.text !== text) {
      readout.dataset.text = text;
      readout.replaceChildren();
      items.forEach((item, i) => {
        const span = document.createElement('span');
        span.textContent = item;
        if (i > 0) readout.append(' · ');
        readout.append(span);
      });
    }
    // Announced: an escape, a cycle found and a change of mode, not every step.
    if (shownState && !s.replaying) {
      const period = (state) => /period (\d+)/.exec(state.cycle)?.[1];
      if (s.escape && s.escape !== shownState.escape)
        announce.textContent = `The orbit left the plot area at step ${s.escape}.`;
      else if (period(s) && period(s) !== period(shownState))
        announce.textContent = `A cycle is found: ${s.cycle.replace(/^cycle: /, '')}.`;
      else if (s.automatic !== shownState.automatic)
        announce.textContent = s.automatic ? 'Automatic mode.' : 'Manual mode.';
    }
    shownState = s;
    // The c field shows c, to edit, unless it is being edited.
    if (!$('c-form').contains(document.activeElement) && !s.replaying) {
      $('c-re').value = String(s.re);
      $('c-im').value = String(s.im);
    }
    $('mode').setAttribute('aria-pressed', String(s.automatic));
    $('trail').setAttribute('aria-pressed', String(!s.lines));
    showPace(s.pace);
  }

  // A few times a second: the status, the controls, and the address, which
  // follows the state without reloading the page.
  let lastSearch = null;
  function follow() {
    const s = programState();
    if (!s) return;
    showState(s);
    if (s.replaying) return;
    const search = stateSearch(s);
    if (search !== lastSearch) {
      lastSearch = search;
      history.replaceState(null, '', search);
    }
  }
  setInterval(follow, 250);

  // ---- The controls: each presses the key the keyboard would.

  const keyEvents = {
    s: ['s', 'KeyS'], a: ['a', 'KeyA'], r: ['r', 'KeyR'], l: ['l', 'KeyL'], '/': ['/', 'Slash'],
    '*': ['*', 'Digit8', true], Up: ['ArrowUp', 'ArrowUp'], Down: ['ArrowDown', 'ArrowDown'],
    Left: ['ArrowLeft', 'ArrowLeft'], Right: ['ArrowRight', 'ArrowRight'],
  };

  function press(name) {
    if (program && page.status === null) program.velmiran.press(...keyEvents[name]);
  }

  // A held arrow repeats as a held key does: after half a second, thirty a second.
  function holdToRepeat(button, name) {
    let timer = 0;
    const stop = () => {
      clearTimeout(timer);
      clearInterval(timer);
      timer = 0;
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button > 0) return;
      event.preventDefault();
      stop();
      press(name);
      timer = setTimeout(() => {
        timer = setInterval(() => press(name), 33);
      }, 500);
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave', 'blur']) {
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
    $('pace-shown').textContent = rate ? `${rate} step${rate === 1 ? '' : 's'}/s` : 'full speed';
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

  // c typed exactly, as the key script's c:RE,IM.
  $('c-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const re = $('c-re').value.trim(), im = $('c-im').value.trim();
    if (!decimal.test(re) || !decimal.test(im) || !Number.isFinite(Number(re)) ||
        !Number.isFinite(Number(im))) {
      message.textContent = 'c takes two decimal numbers, such as −0.75 and 0.1.';
      return;
    }
    message.textContent = '';
    if (program && page.status === null) program.velmiran.setC(Number(re), Number(im));
  });

  // ---- Starting again: another adapter or the inspector, with the same state.

  let startAgainWith = null; // the arguments of the next run, once this one has ended

  function startAgain(change) {
    const s = programState();
    const wanted = s ? readAddress(stateSearch(s)).wanted : { ...opened.wanted };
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
    view.hidden = true;
    zoom.hidden = true;
    enlarge.hidden = true;
    fit();
    follow();
    canvas.focus();
  });
  // The inspector takes no pointer but the pinch of its parameter plane,
  // and the keys stay the screen's.
  view.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    canvas.focus();
  });
  enlarge.addEventListener('click', () => {
    enlarge.setAttribute('aria-pressed', String(enlarge.getAttribute('aria-pressed') !== 'true'));
    fit();
  });
  // Each button zooms by a factor of 2.
  $('zoom-in').addEventListener('click', () => {
    if (program) program.velmiran.zoomView(2);
    canvas.focus();
  });
  $('zoom-out').addEventListener('click', () => {
    if (program) program.velmiran.zoomView(-2);
    canvas.focus();
  });
  $('to-centre').addEventListener('click', () => {
    if (program) program.velmiran.toCentre();
    canvas.focus();
  });

  // The orbit heard, from this tick or the next key or click on, as browsers
  // let a page sound only after the user has done something on it.
  soundOn.addEventListener('change', () => {
    if (program) program.velmiran.setSound(soundOn.checked);
    follow();
    if (/(^\?|&)sound(&|=|$)/.test(location.search) !== soundOn.checked)
      history.replaceState(null, '', soundSearch(soundOn.checked));
    canvas.focus();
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
    canvas.focus();
  });

  // The clipboard where the browser allows it, else a field to copy from.
  $('copy-link').addEventListener('click', async () => {
    follow();
    const link = $('link');
    try {
      await navigator.clipboard.writeText(location.href);
      link.hidden = true;
      message.textContent = 'The link is copied.';
    } catch {
      link.value = location.href;
      link.hidden = false;
      link.focus();
      link.select();
      message.textContent = 'Copy the link from the field.';
    }
  });

  // The screen, and the inspector beside it when open, drawn into one canvas
  // at each animation frame and recorded by the browser as WebM.
  const record = $('record');
  let recorder = null;
  if (typeof MediaRecorder !== 'undefined' && HTMLCanvasElement.prototype.captureStream) {
    record.hidden = false;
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
      const withView = !view.hidden;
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
    recorder = new MediaRecorder(film.captureStream(30), { mimeType: 'video/webm' });
    recorder.ondataavailable = (event) => chunks.push(event.data);
    recorder.onstop = () => {
      cancelAnimationFrame(drawing);
      download(new Blob(chunks, { type: 'video/webm' }), document.body.dataset.build + '.webm');
      recorder = null;
      record.textContent = 'Record';
      record.setAttribute('aria-pressed', 'false');
    };
    recorder.start(1000);
    record.textContent = 'Stop recording';
    record.setAttribute('aria-pressed', 'true');
  });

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
    restart.focus();
  }

  function run(wanted) {
    message.textContent = opened.note;
    restart.hidden = true;
    Object.assign(page, { status: null, frames: 0, firstFrameAt: 0, waits: 0, views: 0,
      lastViewAt: 0, errors: '', startedAt: performance.now(), endedAt: 0, soundSamples: 0,
      soundPeak: 0 });
    page.runs++;
    program = null;
    replayTo = 0;
    shownState = null;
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
        document.querySelector('#controls button').focus();
      },
      onWait() {
        page.waits++;
      },
      onFrame() {
        if (page.frames++ === 0) page.firstFrameAt = performance.now();
      },
      onViewOpen() {
        view.hidden = false;
        zoom.hidden = false;
        enlarge.hidden = false;
        fit();
      },
      onView() {
        page.views++;
        page.lastViewAt = performance.now();
      },
    })).then((module) => {
      program = module;
      stateBuffer = program._malloc(8 * 9 + 160); // the doubles, then the cycle's line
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

  // After Esc the page starts again as it was opened.
  restart.addEventListener('click', () => {
    run(opened.wanted);
    canvas.focus();
  });

  if (svgaBuild) $('adapter-choice').hidden = true;
  const opened = readAddress(location.search);
  fit();
  run(opened.wanted);
})();
