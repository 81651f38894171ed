// The page side of the web backend (an Emscripten JS library): the canvas,
// keyboard and pointer events, Web Audio, the stored high-score table, the
// page's messages and the results of a scripted run. The C++ side calls the
// vx* functions; everything else stays in VX.

mergeInto(LibraryManager.library, {
  $VX__postset: 'VX.init();',
  $VX: {
    keys: null,          // Uint8Array(256): 0x80 while a key is held
    dx: 0, dy: 0,        // whole game pixels of motion not yet read
    restX: 0, restY: 0,  // the fractions, so slow motion is not lost
    buttons: [0, 0, 0, 0],
    scripted: false,
    canvas: null, ctx: null, image: null,
    scale: 1,            // CSS pixels per game pixel
    wake: null, frameRequest: 0, frameTimer: 0,
    audio: null, node: null, audioBlocks: 0, audioPeak: 0,
    storage: null,
    ended: false,
    frame: null, large: null,  // the 640 x 480 frame's canvas; the shown one
    multiple: 1,         // the shown canvas holds the frame this many times
    held: [],            // keys held for a while: swipes, on-screen buttons
    typed: [],           // keys typed one after another: the name field
    typedGap: false,     // a read with the typed key up before the next
    taps: [],            // pointer steps of taps: motion and buttons
    touch: false,        // a touch screen: the on-screen buttons show
    screen: -1,          // the game's screen the buttons were made for
    swipe: null,
    padKeys: null,       // scan codes of the pad's mapping
    audioWanted: false,  // the sound was started by the player

    init: function() {
      VX.keys = new Uint8Array(256);
      window.vornixDone = false;
      window.vornixShots = {};
      window.vornixTrace = [];
      window.vornixPassMs = [];
      window.vornixAudio = { state: 'none', blocks: 0, peak: 0 };
    },

    el: function(id) { return document.getElementById(id); },

    // The picture's plan in device pixels for a space of w x h: the largest
    // whole multiple of 640 x 480 that fits; where that fills less than 80 %
    // of the height, the whole height (or width) at 4:3, drawn at the next
    // whole multiple at least as large and scaled down smoothly.
    planPicture: function(w, h) {
      var k = Math.min(Math.floor(w / 640), Math.floor(h / 480));
      if (k >= 1 && 480 * k * 5 >= h * 4)
        return { w: 640 * k, h: 480 * k, multiple: k, smooth: false };
      var pw = Math.floor(h * 4 / 3), ph = h;
      if (pw > w) { pw = w; ph = Math.floor(w * 3 / 4); }
      return { w: pw, h: ph, multiple: Math.max(1, Math.ceil(ph / 480)), smooth: true };
    },

    fit: function() {
      var view = VX.el('view');
      if (!view || !VX.canvas) return;
      var dpr = window.devicePixelRatio || 1;
      var plan = VX.planPicture(Math.floor(view.clientWidth * dpr), Math.floor(view.clientHeight * dpr));
      if (!(plan.w > 0 && plan.h > 0)) plan = { w: 640, h: 480, multiple: 1, smooth: false };
      VX.plan = plan;
      if (VX.multiple !== plan.multiple || VX.canvas.width !== 640 * plan.multiple) {
        VX.multiple = plan.multiple;
        VX.canvas.width = 640 * plan.multiple;
        VX.canvas.height = 480 * plan.multiple;
        VX.large = VX.canvas.getContext('2d', { alpha: false });
        VX.large.imageSmoothingEnabled = false;
        VX.showRows(0, 480);
      }
      VX.scale = plan.w / dpr / 640;
      VX.canvas.style.width = (plan.w / dpr) + 'px';
      VX.canvas.style.height = (plan.h / dpr) + 'px';
      VX.canvas.style.imageRendering = plan.smooth ? 'auto' : 'pixelated';
    },

    // Rows of the frame onto the shown canvas, each pixel a whole block.
    showRows: function(first, rows) {
      if (!VX.large || !VX.frame) return;
      var m = VX.multiple;
      VX.large.drawImage(VX.frame, 0, first, 640, rows, 0, first * m, 640 * m, rows * m);
    },

    toggleFullscreen: function() {
      var stage = VX.el('stage');
      if (document.fullscreenElement) {
        if (document.exitFullscreen) document.exitFullscreen();
      } else if (stage && stage.requestFullscreen) {
        stage.requestFullscreen().catch(function() {});
      }
    },

    hasFocus: function() {
      return document.hasFocus() && document.visibilityState !== 'hidden';
    },

    releaseAll: function() {
      VX.keys.fill(0);
      VX.held = [];
      VX.typed = [];
      VX.taps = [];
      VX.swipe = null;
      VX.buttons = [0, 0, 0, 0];
      VX.dx = VX.dy = 0;
      VX.restX = VX.restY = 0;
    },

    // Keys whose browser meaning (scrolling, leaving the page, the find
    // bar, the menu) would get in the way of play. Outside a game Tab moves
    // through the page's own buttons.
    blocksDefault: function(e, sc) {
      if (e.metaKey) return false;
      if (e.ctrlKey) return e.code === 'KeyF';
      if (e.code === 'Tab' && !VX.inGame()) return false;
      return sc !== 0 || e.code === 'F11';
    },

    // A game is on (not the title, not ended): the screens 3 to 14.
    inGame: function() { return VX.screen >= 3 && VX.screen <= 14; },

    // The page's own controls take their keys (Return on "Full screen");
    // the name field feeds the game itself.
    onControl: function(e) {
      var t = e.target;
      return !!t && t !== VX.canvas && /^(BUTTON|SUMMARY|A|INPUT|TEXTAREA|SELECT)$/.test(t.tagName || '');
    },

    onKey: function(e, down) {
      if (VX.scripted || VX.ended) return;
      if (down && VX.onControl(e)) return;
      VX.startAudio();
      if (e.code === 'F11') {
        e.preventDefault();
        if (down && !e.repeat) VX.toggleFullscreen();
        return;
      }
      var sc = VX.scanCode(e.code);
      if (VX.blocksDefault(e, sc)) e.preventDefault();
      if (sc) VX.keys[sc] = down ? 0x80 : 0;
    },

    scanCode: function(code) {
      if (!code) return 0;
      var cache = VX.codes || (VX.codes = {});
      if (code in cache) return cache[code];
      // Asked of the key table once per key name.
      stringToUTF8(code, Module['_Web_DomCodeBuffer'](), 64);
      var sc = Module['_Web_ScanCodeFromDomCode']();
      cache[code] = sc;
      return sc;
    },

    onMouseMove: function(e) {
      if (VX.scripted || VX.ended) return;
      var locked = document.pointerLockElement === VX.canvas;
      if (!locked && e.target !== VX.canvas) return;
      VX.restX += (e.movementX || 0) / VX.scale;
      VX.restY += (e.movementY || 0) / VX.scale;
      var wx = Math.trunc(VX.restX), wy = Math.trunc(VX.restY);
      VX.restX -= wx; VX.restY -= wy;
      VX.dx += wx; VX.dy += wy;
    },

    onMouseButton: function(e, down) {
      if (VX.scripted || VX.ended) return;
      var index = e.button === 0 ? 0 : e.button === 2 ? 1 : e.button === 1 ? 2 : 3;
      if (down) {
        if (e.target !== VX.canvas && document.pointerLockElement !== VX.canvas) return;
        VX.startAudio();
        if (document.pointerLockElement !== VX.canvas && VX.canvas.requestPointerLock) {
          var lock = VX.canvas.requestPointerLock();
          if (lock && lock.catch) lock.catch(function() {});
        }
        e.preventDefault();
      }
      VX.buttons[index] = down ? 0x80 : 0;
    },

    // Touch ---------------------------------------------------------------

    // A key pressed as a person presses it: down for at least `ms` and at
    // least two reads (so the game sees it at any pace), then up.
    hold: function(code, ms) {
      var sc = VX.scanCode(code);
      if (!sc) return;
      VX.held = VX.held.filter(function(h) { return h.sc !== sc; });
      VX.held.push({ sc: sc, until: performance.now() + ms, reads: 0 });
    },

    // A key typed into the name field: queued, each one down for two reads
    // and up for one, so repeated letters count twice.
    type: function(code) {
      var sc = VX.scanCode(code);
      if (sc) VX.typed.push({ sc: sc, reads: 0 });
    },

    codeOfChar: function(ch) {
      if (ch >= 'A' && ch <= 'Z') return 'Key' + ch;
      if (ch >= '0' && ch <= '9') return 'Digit' + ch;
      return ch === ' ' ? 'Space' : null;
    },

    // The pulses into a read of the keyboard.
    pulseKeys: function(state) {
      var now = performance.now();
      VX.held = VX.held.filter(function(h) {
        state[h.sc] = 0x80;
        return ++h.reads < 2 || now < h.until;
      });
      if (VX.typedGap) {
        VX.typedGap = false;
      } else if (VX.typed.length) {
        var t = VX.typed[0];
        state[t.sc] = 0x80;
        if (++t.reads >= 2) { VX.typed.shift(); VX.typedGap = true; }
      }
    },

    // A tap clicks where it is: the game's pointer moves by relative motion
    // only, so it is first pushed into the top left corner (the game keeps it
    // inside the screen), then moved to the point, then the button goes down
    // for two reads and up.
    tap: function(x, y) {
      VX.taps = [{ dx: -4096, dy: -4096, b: 0 }, { dx: x, dy: y, b: 0 }, { dx: 0, dy: 0, b: 0x80 },
                 { dx: 0, dy: 0, b: 0x80 }, { dx: 0, dy: 0, b: 0 }];
    },

    // The game's pixel under a point of the page.
    gamePoint: function(t) {
      var r = VX.canvas.getBoundingClientRect();
      return [Math.floor((t.clientX - r.left) * 640 / r.width), Math.floor((t.clientY - r.top) * 480 / r.height)];
    },

    // A swipe steers once it has moved this far (CSS pixels); a touch that
    // moved less is a tap.
    swipeMin: 18,

    onTouch: function(e, kind) {
      if (VX.scripted || VX.ended) return;
      e.preventDefault();
      VX.useTouch();
      VX.startAudio();
      var t = e.changedTouches[0];
      if (!t) return;
      if (kind === 'start') {
        if (!VX.swipe) VX.swipe = { id: t.identifier, x: t.clientX, y: t.clientY, steered: false };
        return;
      }
      var s = VX.swipe;
      if (!s || s.id !== t.identifier) return;
      var dx = t.clientX - s.x, dy = t.clientY - s.y;
      var far = Math.max(Math.abs(dx), Math.abs(dy)) >= VX.swipeMin;
      if (kind === 'move' || (kind === 'end' && far)) {
        if (far) {
          var code = Math.abs(dx) >= Math.abs(dy) ? (dx < 0 ? 'ArrowLeft' : 'ArrowRight')
                                                  : (dy < 0 ? 'ArrowUp' : 'ArrowDown');
          ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'].forEach(function(c) {
            var sc = VX.scanCode(c);
            VX.held = VX.held.filter(function(h) { return h.sc !== sc; });
          });
          VX.hold(code, 100);
          // A finger that goes on steers again from here.
          s.x = t.clientX; s.y = t.clientY; s.steered = true;
        }
        if (kind === 'move') return;
      }
      if (kind === 'end' && !s.steered && !far) {
        var p = VX.gamePoint(t);
        if (p[0] >= 0 && p[0] < 640 && p[1] >= 0 && p[1] < 480) VX.tap(p[0], p[1]);
      }
      VX.swipe = null;
    },

    // The on-screen buttons of each screen: [label, key].
    touchButtons: function(screen) {
      if (screen >= 0 && screen <= 2) return [['Play', 'Enter'], ['Next page', 'Space']];
      if (screen >= 3 && screen <= 10) return [['Pause', 'Escape']];
      if (screen === 11) return [['Continue', 'Enter']];
      if (screen === 12) return [['Done', 'Enter']];
      if (screen === 13 || screen === 14) return [['Resume', 'KeyN'], ['End game', 'KeyY']];
      if (screen === 15) return [['Back', 'Escape']];
      return [];
    },

    useTouch: function() {
      if (VX.touch || VX.scripted) return;
      VX.touch = true;
      document.body.classList.add('touch');
      VX.screen = -2;
      VX.showScreen(VX.readScreen());
      VX.fit();
    },

    readScreen: function() {
      var probe = Module['_Web_GameScreen'];
      return probe ? probe() : -1;
    },

    // The buttons and the name field for the screen the game shows.
    showScreen: function(screen) {
      if (screen === VX.screen) return;
      var was = VX.screen;
      VX.screen = screen;
      var bar = VX.el('touch');
      if (!VX.touch || !bar) return;
      bar.textContent = '';
      var field = VX.el('name-field');
      VX.touchButtons(screen).forEach(function(b) {
        var button = document.createElement('button');
        button.type = 'button';
        button.textContent = b[0];
        button.dataset.key = b[1];
        button.tabIndex = -1;
        button.addEventListener('pointerdown', function(e) {
          e.preventDefault();
          VX.startAudio();
          VX.hold(b[1], 100);
        });
        bar.appendChild(button);
      });
      if (field) {
        var entry = screen === 12;
        field.hidden = !entry;
        if (entry && was !== 12) {
          field.value = '';
          VX.fieldText = '';
          field.focus();
        } else if (!entry && document.activeElement === field) {
          field.blur();
        }
      }
    },

    // The name field: what the device's keyboard writes into it goes to the
    // game as the keys it allows (letters, digits, space), each change as
    // Backspaces and the new characters.
    fieldText: '',
    onFieldInput: function() {
      var field = VX.el('name-field');
      var text = field.value.toUpperCase().replace(/[^A-Z0-9 ]/g, '').slice(0, 7);
      var old = VX.fieldText, same = 0;
      while (same < old.length && same < text.length && old[same] === text[same]) ++same;
      for (var i = same; i < old.length; ++i) VX.type('Backspace');
      for (var j = same; j < text.length; ++j) VX.type(VX.codeOfChar(text[j]));
      VX.fieldText = text;
      if (field.value !== text) field.value = text;
    },

    onFieldKey: function(e) {
      if (e.key === 'Enter') {
        e.preventDefault();
        VX.type('Enter');
      } else if (e.key === 'Backspace' && VX.el('name-field').value === '') {
        // An empty field changes no more, but the game may hold letters.
        VX.type('Backspace');
      }
    },

    // Gamepads --------------------------------------------------------------

    // The held buttons of every pad as the game's controller mask: the
    // standard layout's button of each PadButton (A, B, X, Y, Back, Guide,
    // Start, the sticks, the shoulders, the d-pad), and the left stick past
    // its dead zone as one direction, along its stronger axis. The game's
    // button table turns it into keys, as on the desktop.
    padButtons: [0, 1, 2, 3, 8, 16, 9, 10, 11, 4, 5, 12, 13, 14, 15],
    stickDeadZone: 0.25,

    readPads: function() {
      if (!navigator.getGamepads) return 0;
      var pads;
      try { pads = navigator.getGamepads(); } catch (e) { return 0; }
      var held = 0;
      for (var p = 0; pads && p < pads.length; ++p) {
        var pad = pads[p];
        if (!pad || pad.connected === false) continue;
        var buttons = pad.buttons || [];
        VX.padButtons.forEach(function(index, bit) {
          var b = buttons[index];
          if (b && (b.pressed || b.value > 0.5)) held |= 1 << bit;
        });
        var axes = pad.axes || [], x = axes[0] || 0, y = axes[1] || 0;
        var ax = Math.abs(x), ay = Math.abs(y);
        if (ax > VX.stickDeadZone || ay > VX.stickDeadZone)
          held |= ax >= ay ? (x < 0 ? 1 << 16 : 1 << 19) : (y < 0 ? 1 << 17 : 1 << 18);
      }
      if (held) VX.startAudio();
      return held >>> 0;
    },

    // A hidden page ------------------------------------------------------

    // Hidden, the game reads no focus (and pauses, as on a desktop losing
    // it) and the sound stops; shown again, the sound goes on and the game
    // waits in its pause dialog for the player.
    onVisibility: function() {
      if (document.visibilityState === 'hidden') {
        VX.releaseAll();
        if (VX.audio && VX.audio.state === 'running') VX.audio.suspend().then(VX.audioState, VX.audioState);
        // The passes go on (slowly) so the game sees the loss.
        VX.wakeNow();
      } else if (VX.audioWanted) {
        VX.startAudio();
      }
    },

    startPage: function(scripted) {
      VX.scripted = !!scripted;
      VX.canvas = VX.el('screen');
      VX.frame = document.createElement('canvas');
      VX.frame.width = 640;
      VX.frame.height = 480;
      VX.ctx = VX.frame.getContext('2d', { alpha: false });
      VX.image = null;
      VX.multiple = 0;
      VX.fit();
      window.addEventListener('resize', VX.fit);
      document.addEventListener('fullscreenchange', VX.fit);
      window.addEventListener('keydown', function(e) { VX.onKey(e, true); });
      window.addEventListener('keyup', function(e) { VX.onKey(e, false); });
      window.addEventListener('blur', VX.releaseAll);
      document.addEventListener('visibilitychange', VX.onVisibility);
      document.addEventListener('mousemove', VX.onMouseMove);
      document.addEventListener('mousedown', function(e) { VX.onMouseButton(e, true); });
      document.addEventListener('mouseup', function(e) { VX.onMouseButton(e, false); });
      if (VX.canvas) VX.canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      var view = VX.el('view');
      if (view) {
        var touch = function(kind) { return function(e) { VX.onTouch(e, kind); }; };
        view.addEventListener('touchstart', touch('start'), { passive: false });
        view.addEventListener('touchmove', touch('move'), { passive: false });
        view.addEventListener('touchend', touch('end'), { passive: false });
        view.addEventListener('touchcancel', function(e) { VX.swipe = null; }, { passive: false });
      }
      var field = VX.el('name-field');
      if (field) {
        field.addEventListener('input', VX.onFieldInput);
        field.addEventListener('keydown', VX.onFieldKey);
      }
      var full = VX.el('fullscreen');
      if (full) full.addEventListener('click', function(e) { full.blur(); VX.toggleFullscreen(); });
      window.addEventListener('pagehide', VX.closing);
      if (!VX.scripted && (navigator.maxTouchPoints > 0 ||
                           (window.matchMedia && matchMedia('(any-pointer: coarse)').matches)))
        VX.useTouch();
      if (VX.el('loading')) VX.el('loading').hidden = true;
      if (VX.canvas) VX.canvas.focus();
    },

    // The page goes away: the game ends now, the orderly way (the table is
    // written and stored), without waiting for another frame.
    closing: function() {
      if (VX.ended || VX.scripted) return;
      Module['_Web_PageClosing']();
      VX.wakeNow();
    },

    wakeNow: function() {
      var wake = VX.wake;
      if (!wake) return;
      VX.wake = null;
      VX.cancelFrame();
      VX.resume(wake);
    },

    cancelFrame: function() {
      if (VX.frameRequest) cancelAnimationFrame(VX.frameRequest);
      if (VX.frameTimer) clearTimeout(VX.frameTimer);
      VX.frameRequest = VX.frameTimer = 0;
    },

    resume: function(wake) {
      try {
        wake();
      } catch (e) {
        // Sys_Exit ends the program by throwing; the page already shows why.
        if (!(e instanceof ExitStatus) && e !== 'unwind') throw e;
      }
    },

    // Sound ---------------------------------------------------------------

    startAudio: function() {
      VX.audioWanted = true;
      if (document.visibilityState === 'hidden') return;
      var ctx = VX.audio;
      if (ctx && ctx.state === 'suspended') ctx.resume().then(VX.audioState, VX.audioState);
    },

    audioState: function() {
      window.vornixAudio.state = VX.audio ? VX.audio.state : 'closed';
    },

    // Fills `out` (Float32, the context's rate) from the mixer, stretching
    // its samples by linear steps where the context runs at another rate
    // (a browser may not open 22,050 Hz).
    makeFill: function(rate, outRate) {
      var step = rate / outRate;  // mixer samples per output sample
      var pos = 0, have = 0, samples = null;
      return function(out) {
        var n = out.length;
        if (VX.ended) { out.fill(0); return; }
        var peak = VX.audioPeak;
        if (step === 1) {
          var ptr = Module['_Web_MixAudio'](n) >> 1;
          for (var i = 0; i < n; ++i) {
            var s = HEAP16[ptr + i];
            out[i] = s / 32768;
            if (s > peak) peak = s; else if (-s > peak) peak = -s;
          }
        } else {
          for (var j = 0; j < n; ++j) {
            while (pos + 1 >= have) {
              var keep = have > 0 ? samples[have - 1] : 0;
              var count = Math.max(2, Math.ceil((n - j) * step) + 2);
              var p = Module['_Web_MixAudio'](count) >> 1;
              samples = new Int16Array(count + 1);
              samples[0] = keep;
              samples.set(HEAP16.subarray(p, p + count), 1);
              pos -= have > 0 ? have - 1 : 0;
              have = count + 1;
            }
            var k = Math.floor(pos), f = pos - k;
            var v = samples[k] + (samples[k + 1] - samples[k]) * f;
            out[j] = v / 32768;
            var a = v < 0 ? -v : v;
            if (a > peak) peak = a;
            pos += step;
          }
        }
        VX.audioPeak = peak;
        VX.audioBlocks++;
        window.vornixAudio.blocks = VX.audioBlocks;
        window.vornixAudio.peak = peak;
      };
    },

    // The audio thread's side: it plays the blocks the page sends and asks
    // for the next one while it still holds two.
    workletSource:
      "class VornixOut extends AudioWorkletProcessor {" +
      " constructor() { super(); this.q = []; this.at = 0; this.have = 0; this.asked = 0;" +
      "  this.port.onmessage = (e) => { this.q.push(e.data); this.have += e.data.length; this.asked--; }; }" +
      " process(inputs, outputs) { var out = outputs[0][0], i = 0;" +
      "  while (i < out.length && this.q.length) { var b = this.q[0], n = Math.min(out.length - i, b.length - this.at);" +
      "   out.set(b.subarray(this.at, this.at + n), i); i += n; this.at += n; this.have -= n;" +
      "   if (this.at === b.length) { this.q.shift(); this.at = 0; } }" +
      "  if (i < out.length) out.fill(0, i);" +
      "  while (this.have + this.asked * 1024 < 2048 && this.asked < 3) { this.asked++; this.port.postMessage(0); }" +
      "  return true; } }" +
      "registerProcessor('vornix-out', VornixOut);",

    openAudio: function(rate) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return 0;
      try {
        var ctx;
        try {
          ctx = new Context({ sampleRate: rate });
        } catch (e) {
          ctx = new Context();
        }
        var fill = VX.makeFill(rate, ctx.sampleRate);
        VX.audio = ctx;
        ctx.onstatechange = VX.audioState;
        VX.audioState();
        // An AudioWorklet where the browser has one: the page mixes a block
        // of 1,024 samples whenever the audio thread asks.
        var legacy = function() {
          if (VX.audio !== ctx) return;
          // 1024 samples (46 ms at 22,050 Hz): a block is pulled between the
          // page's tasks, which stay far shorter than that.
          var node = ctx.createScriptProcessor(1024, 0, 1);
          node.onaudioprocess = function(ev) { fill(ev.outputBuffer.getChannelData(0)); };
          node.connect(ctx.destination);
          VX.node = node;
          window.vornixAudio.kind = 'script-processor';
        };
        if (ctx.audioWorklet && window.AudioWorkletNode && window.Blob && window.URL) {
          var url = URL.createObjectURL(new Blob([VX.workletSource], { type: 'text/javascript' }));
          ctx.audioWorklet.addModule(url).then(function() {
            if (VX.audio !== ctx) return;
            var node = new AudioWorkletNode(ctx, 'vornix-out', { numberOfInputs: 0, outputChannelCount: [1] });
            node.port.onmessage = function() {
              var block = new Float32Array(1024);
              fill(block);
              node.port.postMessage(block, [block.buffer]);
            };
            node.connect(ctx.destination);
            VX.node = node;
            window.vornixAudio.kind = 'worklet';
          }, legacy);
        } else {
          legacy();
        }
        return 1;
      } catch (e) {
        return 0;
      }
    },

    closeAudio: function() {
      var node = VX.node;
      if (node) {
        if (node.port) node.port.onmessage = null; else node.onaudioprocess = null;
        node.disconnect();
      }
      if (VX.audio) VX.audio.close().catch(function() {});
      VX.node = null;
      VX.audio = null;
      window.vornixAudio.state = 'closed';
    },

    // The high-score table ----------------------------------------------------

    // localStorage: one key holds the whole file, and setItem replaces it in
    // one step. A browser that refuses storage throws on any touch of it.
    openStorage: function() {
      if (VX.storage !== null) return VX.storage;
      try {
        var s = window.localStorage;
        var probe = 'vornix.probe';
        s.setItem(probe, '1');
        s.removeItem(probe);
        VX.storage = s;
      } catch (e) {
        VX.storage = false;
        var note = VX.el('storage-note');
        if (note) note.hidden = false;
      }
      return VX.storage;
    },

    scoresKey: 'vornix.hiscores',
    // The most a table file may hold (the game's limit for a text file).
    scoresMax: 1 << 20,
    scoresDamaged: false,

    // The stored text into the game's file, byte for byte.
    scoresToFile: function(path, text) {
      var bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xFF;
      try { FS.writeFile(path, bytes); } catch (e) {}
    },

    // Messages and the end ----------------------------------------------------

    show: function(id) {
      var panel = VX.el(id);
      if (panel) panel.hidden = false;
    },

    end: function(status, fatal) {
      if (VX.ended) return;
      VX.ended = true;
      VX.releaseAll();
      VX.cancelFrame();
      VX.wake = null;
      if (document.pointerLockElement && document.exitPointerLock) document.exitPointerLock();
      VX.closeAudio();
      window.vornixStatus = status;
      VX.showScreen(-1);  // no more on-screen buttons
      document.body.classList.add('ended');
      if (!fatal && !VX.scripted) VX.show('ended');
    },
  },

  vxNow__deps: ['$VX'],
  vxNow: function() { return performance.now(); },

  vxWaitFrame__deps: ['$VX'],
  vxWaitFrame: function(due) {
    VX.showScreen(VX.readScreen());
    Asyncify.handleSleep(function(wakeUp) {
      function tick() {
        VX.frameRequest = 0;
        VX.frameTimer = 0;
        if (performance.now() + 0.5 < due && document.visibilityState !== 'hidden') {
          VX.frameRequest = requestAnimationFrame(tick);
          return;
        }
        var wake = VX.wake;
        VX.wake = null;
        if (wake) VX.resume(wake);
      }
      VX.wake = wakeUp;
      // A hidden page has no animation frames; its timers still run (slowly).
      if (document.visibilityState === 'hidden') VX.frameTimer = setTimeout(tick, 15);
      else VX.frameRequest = requestAnimationFrame(tick);
    });
  },

  vxYield__deps: ['$VX'],
  vxYield: function() {
    Asyncify.handleSleep(function(wakeUp) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function() { VX.resume(wakeUp); };
      channel.port2.postMessage(0);
    });
  },

  vxPageStart__deps: ['$VX'],
  vxPageStart: function(scripted) { VX.startPage(scripted); },

  vxScriptSize: function() {
    var text = Module['vornixScriptBytes'];
    return text ? text.length : -1;
  },

  vxScriptCopy: function(out) {
    var bytes = Module['vornixScriptBytes'];
    if (bytes) HEAPU8.set(bytes, out);
  },

  vxPresent__deps: ['$VX'],
  vxPresent: function(rgba, first, rows) {
    if (!VX.ctx) return;
    var image = VX.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.ptr !== rgba) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), 640, 480);
      image.ptr = rgba;
      VX.image = image;
    }
    VX.ctx.putImageData(image, 0, 0, 0, first, 640, rows);
    VX.showRows(first, rows);
  },

  vxReadKeys__deps: ['$VX'],
  vxReadKeys: function(state) {
    if (!VX.hasFocus()) return 0;
    HEAPU8.set(VX.keys, state);
    VX.pulseKeys(HEAPU8.subarray(state, state + 256));
    return 1;
  },

  vxReadPads__deps: ['$VX'],
  vxReadPads: function() { return VX.readPads(); },

  vxReadMouse__deps: ['$VX'],
  vxReadMouse: function(motion, buttons) {
    if (!VX.hasFocus()) {
      VX.dx = VX.dy = 0;
      return 0;
    }
    var step = VX.taps.shift();
    HEAP32[motion >> 2] = VX.dx + (step ? step.dx : 0);
    HEAP32[(motion >> 2) + 1] = VX.dy + (step ? step.dy : 0);
    VX.dx = VX.dy = 0;
    for (var i = 0; i < 4; ++i) HEAPU8[buttons + i] = VX.buttons[i];
    if (step) HEAPU8[buttons] |= step.b;
    return 1;
  },

  vxAudioOpen__deps: ['$VX'],
  vxAudioOpen: function(rate) { return VX.openAudio(rate); },

  vxAudioClose__deps: ['$VX'],
  vxAudioClose: function() { VX.closeAudio(); },

  vxScoresLoad__deps: ['$VX', 'vxScoresStore'],
  vxScoresLoad: function(path) {
    var storage = VX.openStorage();
    if (!storage) return;
    var text = null;
    try { text = storage.getItem(VX.scoresKey); } catch (e) { text = null; }
    var file = UTF8ToString(path);
    // Another tab's save: into the file at once, so this tab's next save
    // merges its rows with them and its high-score page shows them.
    window.addEventListener('storage', function(e) {
      if (e.key !== VX.scoresKey || e.newValue === null || VX.scoresDamaged) return;
      if (e.newValue.length <= VX.scoresMax) VX.scoresToFile(file, e.newValue);
    });
    if (text === null) return;
    if (text.length > VX.scoresMax) {
      // Not a table the game can read, and not the player's to mend: the
      // game plays with the shipped one, and the stored one is kept until
      // the player resets it.
      VX.scoresDamaged = true;
      var note = VX.el('scores-damaged');
      if (note) note.hidden = false;
      var reset = VX.el('scores-reset');
      if (reset) reset.onclick = function() {
        try { storage.removeItem(VX.scoresKey); } catch (e) {}
        VX.scoresDamaged = false;
        if (note) note.hidden = true;
        _vxScoresStore(path);
      };
      return;
    }
    // Stored as the file's bytes, one character each.
    VX.scoresToFile(file, text);
  },

  vxScoresStore__deps: ['$VX'],
  vxScoresStore: function(path) {
    var storage = VX.openStorage();
    if (!storage || VX.scoresDamaged) return;
    try {
      var bytes = FS.readFile(UTF8ToString(path));
      var text = '';
      for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
      storage.setItem(VX.scoresKey, text);
    } catch (e) {
      var note = VX.el('storage-note');
      if (note) note.hidden = false;
    }
  },

  vxShowMessage__deps: ['$VX'],
  vxShowMessage: function(caption, text) {
    var box = VX.el('message');
    if (!box) return;
    VX.el('message-caption').textContent = UTF8ToString(caption);
    VX.el('message-text').textContent = UTF8ToString(text);
    box.hidden = false;
    window.vornixMessage = UTF8ToString(text);
  },

  vxEnded__deps: ['$VX'],
  vxEnded: function(status, fatal) { VX.end(status, fatal); },

  vxPublishShot: function(name, png, size) {
    var bytes = HEAPU8.subarray(png, png + size);
    var chunks = [];
    for (var i = 0; i < bytes.length; i += 0x8000)
      chunks.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    window.vornixShots[UTF8ToString(name)] = 'data:image/png;base64,' + btoa(chunks.join(''));
  },

  vxDownload: function(name, bytes, size) {
    var data = HEAPU8.slice(bytes, bytes + size);
    var blob = new Blob([data], {type: 'image/png'});
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    // What was offered, for the page's tests: the name and the bytes.
    var chunks = [];
    for (var i = 0; i < data.length; i += 0x8000)
      chunks.push(String.fromCharCode.apply(null, data.subarray(i, i + 0x8000)));
    (window.vornixDownloads = window.vornixDownloads || []).push({name: link.download, png: btoa(chunks.join(''))});
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
  },

  vxPublishTrace: function(line, length, passMs) {
    var text = UTF8ArrayToString(HEAPU8, line, length);
    window.vornixTrace.push(text.replace(/\n$/, ''));
    window.vornixPassMs.push(passMs);
  },

  vxRunDone__deps: ['$VX'],
  vxRunDone: function(status) {
    window.vornixStatus = status;
    window.vornixDone = true;
  },
});
