// The page around the program: the canvas kept 4:3 in the window, the
// inspector beside it when asked for, the orbit's sound, the adapter choice,
// saving the screen, and a restart after Esc.
(() => {
  const canvas = document.getElementById('screen');
  const view = document.getElementById('inspector');
  const inspectorOn = document.getElementById('inspector-on');
  const zoom = document.getElementById('zoom');
  const soundOn = document.getElementById('sound-on');
  const frame = document.getElementById('frame');
  const message = document.getElementById('message');
  const restart = document.getElementById('restart');
  const adapter = document.getElementById('adapter');
  const svgaBuild = document.body.dataset.build === 'velmiran-svga';
  const params = new URLSearchParams(location.search);
  const page = { status: null, frames: 0, firstFrameAt: 0, waits: 0, views: 0, lastViewAt: 0,
    errors: '', startedAt: 0, endedAt: 0, soundSamples: 0, soundPeak: 0 };
  window.velmiranPage = page; // for the tests, and for the curious
  let program = null; // the run's module

  function place(element, width, height) {
    element.style.width = Math.floor(width) + 'px';
    element.style.height = Math.floor(height) + 'px';
  }

  // Every screen mode filled a 4:3 monitor: the largest 4:3 rectangle that
  // fits, centred, with black around it. Nearest-neighbour sampling keeps the
  // pixels sharp. The inspector goes beside the screen at its height, or
  // below it at its width, whichever leaves the screen larger.
  function fit() {
    if (view.hidden) {
      frame.style.flexDirection = '';
      const width = Math.min(frame.clientWidth, Math.floor(frame.clientHeight * 4 / 3));
      canvas.style.width = width + 'px';
      canvas.style.height = Math.floor(width * 3 / 4) + 'px';
      return;
    }
    const aspect = view.width / view.height;
    const beside = Math.min(frame.clientHeight, frame.clientWidth / (4 / 3 + aspect));
    const below = Math.min(frame.clientWidth, frame.clientHeight / (3 / 4 + 1 / aspect));
    if (beside * 4 / 3 >= below) {
      frame.style.flexDirection = 'row';
      place(canvas, beside * 4 / 3, beside);
      place(view, beside * aspect, beside);
    } else {
      frame.style.flexDirection = 'column';
      place(canvas, below, below * 3 / 4);
      place(view, below, below / aspect);
    }
  }
  window.addEventListener('resize', fit);
  fit();

  function programArguments() {
    const args = [];
    const chosen = params.get('adapter');
    if (svgaBuild) {
      document.getElementById('adapter-choice').hidden = true;
    } else {
      if (chosen) args.push('--adapter', chosen);
      adapter.value = ['vga', 'ega', 'cga'].includes(chosen) ? chosen : 'vga';
    }
    if (params.has('keys')) args.push('--keys', params.get('keys'));
    if (params.has('inspector')) args.push('--inspector');
    if (params.has('rate')) args.push('--rate', params.get('rate'));
    return args;
  }

  adapter.addEventListener('change', () => {
    params.set('adapter', adapter.value);
    location.search = params.toString();
  });

  // Ticked, the page starts again with the inspector; unticked, the
  // inspector closes and the run goes on without it.
  inspectorOn.checked = params.has('inspector');
  inspectorOn.addEventListener('change', () => {
    if (inspectorOn.checked) {
      params.set('inspector', '');
      location.search = params.toString();
      return;
    }
    params.delete('inspector');
    const query = params.toString();
    history.replaceState(null, '', query ? '?' + query : location.pathname);
    if (program) program.velmiran.closeView();
    view.hidden = true;
    zoom.hidden = true;
    fit();
    canvas.focus();
  });
  // The orbit heard, from this tick or the next key or click on, as browsers
  // let a page sound only after the user has done something on it.
  soundOn.checked = params.has('sound');
  soundOn.addEventListener('change', () => {
    if (soundOn.checked) params.set('sound', '');
    else params.delete('sound');
    const query = params.toString();
    history.replaceState(null, '', query ? '?' + query : location.pathname);
    if (program) program.velmiran.setSound(soundOn.checked);
    canvas.focus();
  });

  // The inspector takes no pointer but the pinch of its parameter plane,
  // and the keys stay the screen's.
  view.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    canvas.focus();
  });
  // Each button zooms by a factor of 2.
  document.getElementById('zoom-in').addEventListener('click', () => {
    if (program) program.velmiran.zoomView(2);
    canvas.focus();
  });
  document.getElementById('zoom-out').addEventListener('click', () => {
    if (program) program.velmiran.zoomView(-2);
    canvas.focus();
  });

  // The program's WebAssembly is in the page gzip-compressed, as base64: the
  // browser inflates it once, for every run. A browser that cannot says so
  // on the page, as a failed run.
  const wasmBinary = Promise.resolve().then(() => {
    const text = atob(document.getElementById('program-wasm').textContent);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    const inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(inflated).arrayBuffer();
  });

  document.getElementById('save').addEventListener('click', () => {
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = document.body.dataset.build + '.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
    canvas.focus();
  });

  function ended(status) {
    page.endedAt = performance.now();
    page.status = status;
    if (status === 255) message.textContent = 'The run has ended (Esc).';
    else if (status !== 0) message.textContent = page.errors || 'The program stopped.';
    else message.textContent = 'The run has ended.';
    restart.hidden = false;
    restart.focus();
  }

  function run() {
    message.textContent = '';
    restart.hidden = true;
    Object.assign(page, { status: null, frames: 0, firstFrameAt: 0, waits: 0, views: 0,
      lastViewAt: 0, errors: '', startedAt: performance.now(), endedAt: 0, soundSamples: 0,
      soundPeak: 0 });
    program = null;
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
      onWait() {
        page.waits++;
      },
      onFrame() {
        if (page.frames++ === 0) page.firstFrameAt = performance.now();
      },
      onViewOpen() {
        view.hidden = false;
        zoom.hidden = false;
        fit();
      },
      onView() {
        page.views++;
        page.lastViewAt = performance.now();
      },
    })).then((module) => {
      program = module;
      const args = [document.body.dataset.build].concat(programArguments());
      const argv = program._malloc(4 * (args.length + 1));
      args.forEach((arg, i) => {
        program.HEAPU32[(argv >> 2) + i] = program.allocateUTF8(arg);
      });
      program.HEAPU32[(argv >> 2) + args.length] = 0;
      return program.ccall('velmiran_page_run', 'number', ['number', 'number'],
        [args.length, argv], { async: true });
    }).then(ended, (error) => {
      page.errors += String(error);
      ended(1);
    });
  }

  restart.addEventListener('click', () => {
    run();
    canvas.focus();
  });
  run();
})();
