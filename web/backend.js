// The page's half of the browser backend (src/platform/backend_browser.cpp):
// paints the screen on Module.canvas and the inspector on Module.view, feeds
// the keys, the pointer and the page's controls to the program, sounds the
// bell and the orbit, and lets the browser run while the program waits.
Module.velmiran = (() => {
  const canvas = Module.canvas;
  let context = null;
  let image = null;
  let words = null; // image's pixels, one little-endian RGBA word each
  const colours = new Uint32Array(16);
  const view = { canvas: Module.view, context: null, image: null, words: null, closed: false };
  let wake = null; // resolves the program's wait
  let timer = 0;
  let audio = null;
  let bellsUntil = 0; // audio time at which the queued bells end
  let listening = false;
  let soundWanted = !!Module.soundOn;
  let sound = null; // what plays the orbit: { stop() }
  let soundBuffer = 0; // the program's memory the synthesis fills
  let orbitSoundLoaded = null; // the AudioContext's worklet module, a promise

  // setTimeout(0) waits at least 4 ms once nested; a message comes back at the
  // browser's next turn.
  const channel = new MessageChannel();
  let resume = null;
  channel.port1.onmessage = () => {
    const r = resume;
    resume = null;
    if (r) r();
  };

  function wakeProgram() {
    if (timer) clearTimeout(timer);
    timer = 0;
    const w = wake;
    wake = null;
    if (w) w();
  }

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0) |
      (event.metaKey ? 16 : 0);
  }

  function onStack(text) {
    const size = lengthBytesUTF8(text) + 1;
    const at = stackAlloc(size);
    stringToUTF8(text, at, size);
    return at;
  }

  function onKeyDown(event) {
    startAudio();
    if (event.isComposing) return;
    // Tab is the program's key; Shift+Tab leaves the screen for the page's
    // controls, so that the keyboard alone can reach them.
    if (event.key === 'Tab' && event.shiftKey && Module.onLeaveScreen) {
      event.preventDefault();
      Module.onLeaveScreen();
      return;
    }
    // Called directly, not through ccall: while the program sleeps, ccall
    // would take the key's call for the resumption of the sleeping one.
    const stack = stackSave();
    const taken = Module._velmiran_key(onStack(event.key), onStack(event.code), modifiers(event));
    stackRestore(stack);
    // Keys the program takes are not the browser's too: arrows never scroll
    // the page, Tab does not leave the canvas. Ctrl and Meta combinations stay
    // the browser's as well (Ctrl+R still reloads).
    if (taken && !event.ctrlKey && !event.metaKey) event.preventDefault();
    if (taken) wakeProgram();
  }

  const pointerKinds = { pointerdown: 0, pointermove: 1, pointerup: 2 };

  // A pointer's place on the screen, as the program's pointer input.
  function pointerAt(kind, clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    return Module._velmiran_pointer(kind, clientX - box.left, clientY - box.top, box.width,
      box.height);
  }

  // The mouse and the pen; touch is the page's, which tells a tap and a held
  // drag from a swipe that scrolls (pointer()).
  function onPointer(event) {
    if (event.pointerType === 'touch') return;
    if (event.type === 'pointerdown') {
      startAudio();
      canvas.focus({ preventScroll: true });
      canvas.setPointerCapture(event.pointerId);
    }
    if (event.type === 'pointermove' && !(event.buttons & 1)) return;
    if (event.button > 0) return;
    if (pointerAt(pointerKinds[event.type], event.clientX, event.clientY)) {
      event.preventDefault();
      wakeProgram();
    }
  }

  function onWheel(event) {
    event.preventDefault();
    const steps = event.deltaY < 0 ? 1 : event.deltaY > 0 ? -1 : 0;
    if (Module._velmiran_wheel(steps)) wakeProgram();
  }

  // The inspector's picture pixel under a point of the page.
  function viewPixel(clientX, clientY) {
    const box = view.canvas.getBoundingClientRect();
    return [Math.floor((clientX - box.left) * view.canvas.width / box.width),
      Math.floor((clientY - box.top) * view.canvas.height / box.height)];
  }

  function zoomView(steps, x, y) {
    if (steps && Module._velmiran_view_zoom(steps, x, y)) wakeProgram();
  }

  // Two pointers on the inspector pinch its parameter plane: a step for
  // each factor of the square root of 2 their distance changes by since
  // the second came down.
  const pinch = { pointers: new Map(), start: 0, steps: 0 };

  function pinchDistance() {
    const [a, b] = [...pinch.pointers.values()];
    return Math.hypot(a.x - b.x, a.y - b.y);
  }

  function onViewPointer(event) {
    if (event.type === 'pointerdown') {
      try {
        view.canvas.setPointerCapture(event.pointerId);
      } catch (e) {
        // a pointer the browser no longer knows: it still counts for the pinch
      }
      pinch.pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (pinch.pointers.size === 2) {
        pinch.start = pinchDistance();
        pinch.steps = 0;
      }
      return;
    }
    if (!pinch.pointers.has(event.pointerId)) return;
    if (event.type !== 'pointermove') {
      pinch.pointers.delete(event.pointerId);
      return;
    }
    pinch.pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (pinch.pointers.size !== 2 || !(pinch.start > 0)) return;
    event.preventDefault();
    const steps = Math.trunc(2 * Math.log2(pinchDistance() / pinch.start)) - pinch.steps;
    if (!steps) return;
    pinch.steps += steps;
    const [a, b] = [...pinch.pointers.values()];
    zoomView(steps, ...viewPixel((a.x + b.x) / 2, (a.y + b.y) / 2));
  }

  // One pointer on the inspector points at its parameter plane, as on the
  // screen: a mouse at once and as it drags; a finger by a tap, or held still
  // for a moment and then dragged, so that a pinch or a scroll moves no c.
  const holdMs = 400;
  const point = { id: null, held: false, timer: 0, x: 0, y: 0 };

  function pointAt(kind, clientX, clientY) {
    if (Module._velmiran_view_pointer(kind, ...viewPixel(clientX, clientY))) wakeProgram();
  }

  function stopPointing() {
    clearTimeout(point.timer);
    point.id = null;
    point.held = false;
  }

  function onViewPoint(event) {
    if (event.type === 'pointerdown') {
      if (event.button > 0 || point.id !== null) {
        stopPointing();
        return;
      }
      point.id = event.pointerId;
      point.x = event.clientX;
      point.y = event.clientY;
      if (event.pointerType === 'mouse') {
        point.held = true;
        pointAt(0, event.clientX, event.clientY);
        return;
      }
      point.timer = setTimeout(() => {
        point.held = true;
        pointAt(0, point.x, point.y);
      }, holdMs);
      return;
    }
    if (event.pointerId !== point.id) return;
    if (event.type === 'pointermove') {
      if (point.held) pointAt(1, event.clientX, event.clientY);
      else if (Math.hypot(event.clientX - point.x, event.clientY - point.y) > 10) stopPointing();
      return;
    }
    // a finger that came up before it was held is a tap
    if (event.type === 'pointerup' && !point.held) pointAt(0, event.clientX, event.clientY);
    stopPointing();
  }

  function onViewWheel(event) {
    event.preventDefault();
    zoomView(event.deltaY < 0 ? 1 : event.deltaY > 0 ? -1 : 0,
      ...viewPixel(event.clientX, event.clientY));
  }

  // Browsers let a page sound only after the user has done something on it.
  function startAudio() {
    if (audio || typeof AudioContext === 'undefined') return;
    try {
      // the rate of the orbit's sound, which the bells' tones sound at too
      audio = new AudioContext({ sampleRate: 22050 });
    } catch (e) {
      audio = null;
    }
    connectSound();
  }

  // The synthesis spreads the steps that wait over the block asked for: its
  // blocks are those the ScriptProcessor took, so the samples are the same.
  const soundBlock = 1024;

  // The next block of the orbit's sound from the program's synthesis, the
  // one --sound-wav writes.
  function soundSamples() {
    if (!soundBuffer) soundBuffer = Module._malloc(2 * soundBlock);
    Module._velmiran_sound(soundBuffer, soundBlock);
    const samples = HEAP16.subarray(soundBuffer >> 1, (soundBuffer >> 1) + soundBlock);
    const block = new Float32Array(soundBlock);
    for (let i = 0; i < soundBlock; i++) block[i] = samples[i] / 32768;
    if (Module.onSound) Module.onSound(samples);
    return block;
  }

  // The worklet plays the blocks the page sends, in their order, and tells
  // the page each time it has played one, for the next; short of blocks it
  // plays silence, and it ends at an empty message. Made from text, so that a
  // page opened from a file has it: a data: address, for Chromium loads no
  // worklet from a file page's blob:.
  const orbitSoundModule = `registerProcessor('velmiran-orbit-sound', class extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.at = 0;
    this.ended = false;
    this.port.onmessage = (event) => {
      if (event.data) this.blocks.push(event.data);
      else this.ended = true;
    };
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length && this.blocks.length > 0;) {
      const block = this.blocks[0];
      const n = Math.min(out.length - i, block.length - this.at);
      out.set(block.subarray(this.at, this.at + n), i);
      i += n;
      this.at += n;
      if (this.at === block.length) {
        this.blocks.shift();
        this.at = 0;
        this.port.postMessage(0);
      }
    }
    return !this.ended;
  }
});`;

  // Three blocks ahead: once the worklet has played one, two are left to
  // play, as in the ScriptProcessor's double buffer, with as long a delay.
  const soundBlocksAhead = 3;

  function workletSound() {
    const node = new AudioWorkletNode(audio, 'velmiran-orbit-sound',
      { numberOfInputs: 0, outputChannelCount: [1] });
    const send = () => {
      const block = soundSamples();
      node.port.postMessage(block, [block.buffer]);
    };
    node.port.onmessage = send;
    for (let i = 0; i < soundBlocksAhead; i++) send();
    node.connect(audio.destination);
    return { stop() {
      node.port.onmessage = null;
      node.port.postMessage(null);
      node.disconnect();
    } };
  }

  // Where the browser has no AudioWorklet (a page served over plain http to
  // another machine): a processor on the page's thread.
  function scriptProcessorSound() {
    const node = audio.createScriptProcessor(soundBlock, 0, 1);
    node.onaudioprocess = (event) => event.outputBuffer.getChannelData(0).set(soundSamples());
    node.connect(audio.destination);
    return { stop() {
      node.onaudioprocess = null;
      node.disconnect();
    } };
  }

  function connectSound() {
    if (sound || !soundWanted || !audio) return;
    if (audio.state === 'suspended') audio.resume();
    if (!audio.audioWorklet) {
      sound = scriptProcessorSound();
      return;
    }
    if (!orbitSoundLoaded) {
      orbitSoundLoaded = audio.audioWorklet.addModule(
        'data:text/javascript,' + encodeURIComponent(orbitSoundModule));
    }
    // Until the module is there the sound is on its way; stopped meanwhile,
    // it never starts.
    const coming = { stop() {} };
    sound = coming;
    orbitSoundLoaded.then(() => {
      if (sound === coming) sound = workletSound();
    }, () => {
      if (sound === coming) sound = scriptProcessorSound();
    });
  }

  function disconnectSound() {
    if (!sound) return;
    sound.stop();
    sound = null;
  }

  function listen(on) {
    if (on === listening) return;
    listening = on;
    const method = on ? 'addEventListener' : 'removeEventListener';
    canvas[method]('keydown', onKeyDown);
    for (const type of Object.keys(pointerKinds)) canvas[method](type, onPointer);
    canvas[method]('wheel', onWheel, { passive: false });
    if (!view.canvas) return;
    for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
      view.canvas[method](type, onViewPointer);
      view.canvas[method](type, onViewPoint);
    }
    view.canvas[method]('wheel', onViewWheel, { passive: false });
  }

  // The page's controls: a key as the keyboard sends it, a typed c, the pace,
  // and the end of the run, each waking the program as a key does.
  function deliver(call) {
    startAudio();
    if (call()) wakeProgram();
  }

  return {
    press(key, code, shift) {
      deliver(() => {
        const stack = stackSave();
        const taken = Module._velmiran_key(onStack(key), onStack(code), shift ? 1 : 0);
        stackRestore(stack);
        return taken;
      });
    },
    // A touch the page has taken as the program's: kind 0 down, 1 move, 2 up.
    pointer(kind, clientX, clientY) {
      deliver(() => pointerAt(kind, clientX, clientY));
    },
    setC(re, im) {
      deliver(() => Module._velmiran_set_c(re, im));
    },
    setPace(rate) {
      deliver(() => Module._velmiran_pace(rate));
    },
    end() {
      deliver(() => Module._velmiran_close());
    },

    open(title) {
      if (!canvas || !canvas.getContext) return false;
      context = canvas.getContext('2d', { alpha: false });
      if (!context) return false;
      document.title = title;
      if (soundWanted) Module._velmiran_sound_on(1);
      listen(true);
      canvas.focus({ preventScroll: true });
      return true;
    },

    show(pixels, width, height, palette) {
      if (width === 0 || height === 0) {
        // Before graphics opens the screen is black.
        context.fillStyle = '#000';
        context.fillRect(0, 0, canvas.width, canvas.height);
        return;
      }
      if (!image || image.width !== width || image.height !== height) {
        canvas.width = width;
        canvas.height = height;
        image = context.createImageData(width, height);
        words = new Uint32Array(image.data.buffer);
        if (Module.onScreenSize) Module.onScreenSize(width, height);
      }
      for (let i = 0; i < 16; i++) {
        const rgb = HEAPU32[(palette >> 2) + i];
        colours[i] = 0xFF000000 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
      }
      const indices = HEAPU8.subarray(pixels, pixels + width * height);
      for (let i = 0; i < indices.length; i++) words[i] = colours[indices[i] & 15];
      context.putImageData(image, 0, 0);
      if (Module.onFrame) Module.onFrame();
    },

    yieldToBrowser() {
      return new Promise((resolve) => {
        resume = resolve;
        channel.port2.postMessage(0);
      });
    },

    waitForInput(timeoutMs) {
      if (Module.onWait) Module.onWait();
      return new Promise((resolve) => {
        wake = resolve;
        if (timeoutMs >= 0) timer = setTimeout(wakeProgram, timeoutMs);
      });
    },

    // 880 Hz square tones of 0.1 s with 0.06 s between them, as the window
    // sounds them; no more than a second of them queued.
    bell(count) {
      if (!audio) return;
      if (audio.state === 'suspended') audio.resume();
      let at = Math.max(audio.currentTime, bellsUntil);
      for (let i = 0; i < count && at < audio.currentTime + 1; i++) {
        const tone = audio.createOscillator();
        const gain = audio.createGain();
        tone.type = 'square';
        tone.frequency.value = 880;
        gain.gain.value = 0.18;
        tone.connect(gain).connect(audio.destination);
        tone.start(at);
        tone.stop(at + 0.1);
        at += 0.16;
      }
      bellsUntil = at;
    },

    // The inspector's picture, 0xRRGGBB words, on the second canvas at its
    // size. Only the count parts listed (x, y, width, height: four ints each)
    // changed, or all of it when count is 0. False once the page closed it.
    showView(pixels, width, height, parts, count) {
      if (view.closed || !view.canvas) return false;
      if (!view.context) {
        view.context = view.canvas.getContext('2d', { alpha: false });
        if (!view.context) return false;
      }
      if (!view.image || view.image.width !== width || view.image.height !== height) {
        view.canvas.width = width;
        view.canvas.height = height;
        view.image = view.context.createImageData(width, height);
        view.words = new Uint32Array(view.image.data.buffer);
        count = 0;
        if (Module.onViewOpen) Module.onViewOpen();
      }
      const rgb = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height);
      const copy = (x, y, w, h) => {
        const left = Math.max(x, 0), right = Math.min(x + w, width);
        const top = Math.max(y, 0), bottom = Math.min(y + h, height);
        if (left >= right || top >= bottom) return;
        for (let row = top; row < bottom; row++) {
          for (let i = row * width + left, end = row * width + right; i < end; i++) {
            const c = rgb[i];
            view.words[i] = 0xFF000000 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
          }
        }
        view.context.putImageData(view.image, 0, 0, left, top, right - left, bottom - top);
      };
      if (count === 0) copy(0, 0, width, height);
      for (let k = 0; k < count; k++) {
        const at = (parts >> 2) + 4 * k;
        copy(HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
      }
      if (Module.onView) Module.onView();
      return true;
    },

    // The inspector's picture at width x height from the next frame on, laid
    // out for that size as the native inspector is (--inspector-size): true
    // when taken, false without an inspector or for a size it does not lay
    // out (below 360 x 720, above 4096 x 4096). Module.onViewOpen is called
    // when the canvas takes the new size.
    setViewSize(width, height) {
      let taken = false;
      deliver(() => (taken = !!Module._velmiran_view_size(width, height)));
      return taken;
    },

    // The page's To the centre: c to the centre of its component, when the
    // inspector knows one.
    toCentre() {
      deliver(() => Module._velmiran_view_centre());
    },

    // The page's zoom buttons: steps factors of the square root of 2, in
    // when positive, about c.
    zoomView(steps) {
      zoomView(steps, -1, -1);
    },

    // The page's Sound box, ticked or unticked: a tick is a user's gesture,
    // which lets the page sound.
    setSound(on) {
      soundWanted = on;
      Module._velmiran_sound_on(on ? 1 : 0);
      if (on) startAudio();
      if (on) connectSound();
      else disconnectSound();
    },

    // The page hid the inspector: the program lets it go and runs on.
    closeView() {
      view.closed = true;
    },

    close() {
      listen(false);
      wakeProgram();
      disconnectSound();
      if (audio) audio.close();
      audio = null;
      orbitSoundLoaded = null;
    },
  };
})();
