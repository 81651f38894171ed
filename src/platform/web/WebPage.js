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
    wake: null, frameRequest: 0,
    audio: null, node: null, audioBlocks: 0, audioPeak: 0,
    storage: null,
    ended: false,

    init: function() {
      VX.keys = new Uint8Array(256);
      window.vornixDone = false;
      window.vornixShots = {};
      window.vornixTrace = [];
      window.vornixPassMs = [];
      window.vornixAudio = { state: 'none', blocks: 0, peak: 0 };
    },

    el: function(id) { return document.getElementById(id); },

    // The largest whole multiple of 640 x 480 in device pixels that fits
    // the stage; a stage smaller than one multiple gets the picture shrunk.
    fit: function() {
      var stage = VX.el('stage');
      if (!stage || !VX.canvas) return;
      var dpr = window.devicePixelRatio || 1;
      var w = stage.clientWidth, h = stage.clientHeight;
      var k = Math.floor(Math.min(w * dpr / 640, h * dpr / 480));
      var css = k >= 1 ? k / dpr : Math.min(w / 640, h / 480);
      if (!(css > 0)) css = 1;
      VX.scale = css;
      VX.canvas.style.width = (640 * css) + 'px';
      VX.canvas.style.height = (480 * css) + 'px';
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
      VX.buttons = [0, 0, 0, 0];
      VX.dx = VX.dy = 0;
      VX.restX = VX.restY = 0;
    },

    // Keys whose browser meaning (scrolling, leaving the page, the find
    // bar, the menu) would get in the way of play.
    blocksDefault: function(e, sc) {
      if (e.metaKey) return false;
      if (e.ctrlKey) return e.code === 'KeyF';
      return sc !== 0 || e.code === 'F11';
    },

    onKey: function(e, down) {
      if (VX.scripted || VX.ended) return;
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

    startPage: function(scripted) {
      VX.scripted = !!scripted;
      VX.canvas = VX.el('screen');
      if (VX.canvas) {
        VX.ctx = VX.canvas.getContext('2d', { alpha: false });
        VX.image = null;
      }
      VX.fit();
      window.addEventListener('resize', VX.fit);
      document.addEventListener('fullscreenchange', VX.fit);
      window.addEventListener('keydown', function(e) { VX.onKey(e, true); });
      window.addEventListener('keyup', function(e) { VX.onKey(e, false); });
      window.addEventListener('blur', VX.releaseAll);
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') VX.releaseAll();
      });
      document.addEventListener('mousemove', VX.onMouseMove);
      document.addEventListener('mousedown', function(e) { VX.onMouseButton(e, true); });
      document.addEventListener('mouseup', function(e) { VX.onMouseButton(e, false); });
      if (VX.canvas) VX.canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      var full = VX.el('fullscreen');
      if (full) full.addEventListener('click', function(e) { full.blur(); VX.toggleFullscreen(); });
      window.addEventListener('pagehide', VX.closing);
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
      if (VX.frameRequest) cancelAnimationFrame(VX.frameRequest);
      VX.frameRequest = 0;
      VX.resume(wake);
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
      var ctx = VX.audio;
      if (ctx && ctx.state === 'suspended') ctx.resume().then(VX.audioState, VX.audioState);
    },

    audioState: function() {
      window.vornixAudio.state = VX.audio ? VX.audio.state : 'closed';
    },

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
        // 1024 samples (46 ms at 22,050 Hz): a block is pulled between the
        // page's tasks, which stay far shorter than that.
        var node = ctx.createScriptProcessor(1024, 0, 1);
        var step = rate / ctx.sampleRate;  // mixer samples per output sample
        var pos = 0, have = 0, samples = null, base = 0;
        node.onaudioprocess = function(ev) {
          var out = ev.outputBuffer.getChannelData(0);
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
            // Another output rate: each block of the mixer is stretched by
            // linear steps (the browser would not open 22,050 Hz).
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
        node.connect(ctx.destination);
        ctx.onstatechange = VX.audioState;
        VX.audio = ctx;
        VX.node = node;
        VX.audioState();
        return 1;
      } catch (e) {
        return 0;
      }
    },

    closeAudio: function() {
      if (VX.node) { VX.node.onaudioprocess = null; VX.node.disconnect(); }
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

    // Messages and the end ----------------------------------------------------

    show: function(id) {
      var panel = VX.el(id);
      if (panel) panel.hidden = false;
    },

    end: function(status, fatal) {
      if (VX.ended) return;
      VX.ended = true;
      VX.releaseAll();
      if (VX.frameRequest) cancelAnimationFrame(VX.frameRequest);
      VX.frameRequest = 0;
      VX.wake = null;
      if (document.pointerLockElement && document.exitPointerLock) document.exitPointerLock();
      VX.closeAudio();
      window.vornixStatus = status;
      document.body.classList.add('ended');
      if (!fatal && !VX.scripted) VX.show('ended');
    },
  },

  vxNow__deps: ['$VX'],
  vxNow: function() { return performance.now(); },

  vxWaitFrame__deps: ['$VX'],
  vxWaitFrame: function(due) {
    Asyncify.handleSleep(function(wakeUp) {
      function tick() {
        VX.frameRequest = 0;
        if (performance.now() + 0.5 < due) {
          VX.frameRequest = requestAnimationFrame(tick);
          return;
        }
        var wake = VX.wake;
        VX.wake = null;
        if (wake) VX.resume(wake);
      }
      VX.wake = wakeUp;
      VX.frameRequest = requestAnimationFrame(tick);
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
  vxPresent: function(rgba) {
    if (!VX.ctx) return;
    var image = VX.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.ptr !== rgba) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), 640, 480);
      image.ptr = rgba;
      VX.image = image;
    }
    VX.ctx.putImageData(image, 0, 0);
  },

  vxReadKeys__deps: ['$VX'],
  vxReadKeys: function(state) {
    if (!VX.hasFocus()) return 0;
    HEAPU8.set(VX.keys, state);
    return 1;
  },

  vxReadMouse__deps: ['$VX'],
  vxReadMouse: function(motion, buttons) {
    if (!VX.hasFocus()) {
      VX.dx = VX.dy = 0;
      return 0;
    }
    HEAP32[motion >> 2] = VX.dx;
    HEAP32[(motion >> 2) + 1] = VX.dy;
    VX.dx = VX.dy = 0;
    for (var i = 0; i < 4; ++i) HEAPU8[buttons + i] = VX.buttons[i];
    return 1;
  },

  vxAudioOpen__deps: ['$VX'],
  vxAudioOpen: function(rate) { return VX.openAudio(rate); },

  vxAudioClose__deps: ['$VX'],
  vxAudioClose: function() { VX.closeAudio(); },

  vxScoresLoad__deps: ['$VX'],
  vxScoresLoad: function(path) {
    var storage = VX.openStorage();
    if (!storage) return;
    var text = null;
    try { text = storage.getItem(VX.scoresKey); } catch (e) { text = null; }
    if (text === null) return;
    // Stored as the file's bytes, one character each.
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xFF;
    try { FS.writeFile(UTF8ToString(path), bytes); } catch (e) {}
  },

  vxScoresStore__deps: ['$VX'],
  vxScoresStore: function(path) {
    var storage = VX.openStorage();
    if (!storage) return;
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
