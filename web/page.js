// The page around the program: the canvas kept 4:3 in the window, the
// adapter choice, saving the screen, and a restart after Esc.
(() => {
  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const message = document.getElementById('message');
  const restart = document.getElementById('restart');
  const adapter = document.getElementById('adapter');
  const svgaBuild = document.body.dataset.build === 'velmiran-svga';
  const params = new URLSearchParams(location.search);
  const page = { status: null, frames: 0, firstFrameAt: 0, waits: 0, errors: '', startedAt: 0, endedAt: 0 };
  window.velmiranPage = page; // for the tests, and for the curious

  // Every screen mode filled a 4:3 monitor: the largest 4:3 rectangle that
  // fits, centred, with black around it. Nearest-neighbour sampling keeps the
  // pixels sharp.
  function fit() {
    const width = Math.min(frame.clientWidth, Math.floor(frame.clientHeight * 4 / 3));
    canvas.style.width = width + 'px';
    canvas.style.height = Math.floor(width * 3 / 4) + 'px';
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
    if (params.has('rate')) args.push('--rate', params.get('rate'));
    return args;
  }

  adapter.addEventListener('change', () => {
    params.set('adapter', adapter.value);
    location.search = params.toString();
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
    Object.assign(page, { status: null, frames: 0, firstFrameAt: 0, waits: 0, errors: '',
      startedAt: performance.now(), endedAt: 0 });
    createVelmiran({
      canvas,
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
    }).then((program) => {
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
