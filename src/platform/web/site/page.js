// The page's start: the settings of the game's module, the game's files
// fetched (compressed where the browser can unpack them) with a progress
// bar, the worker that keeps the site for offline visits, and the script of
// a scripted run (index.html?script=NAME: NAME is fetched from beside the
// page and played on the virtual clock; see the README).
var Module = (function() {
  function el(id) { return document.getElementById(id); }
  function show(caption, text) {
    el('message-caption').textContent = caption;
    el('message-text').textContent = text;
    el('message').hidden = false;
    el('loading').hidden = true;
  }
  el('again').addEventListener('click', function() { location.reload(); });

  var build = window.vornixBuild || { version: 'dev' };
  var module = {
    canvas: el('screen'),
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); },
    onAbort: function(what) { show('Vornix', 'The game stopped: ' + what); },
    preRun: [],
  };

  // A page opened from a file cannot fetch the files beside it.
  if (location.protocol === 'file:') {
    show('Vornix', 'This page must be served over http: in the game\'s folder run\n\n  ./play --web\n\n' +
         'and open the address it shows (or put the folder on any web server).');
    return module;
  }

  var name = new URLSearchParams(location.search).get('script');
  if (name !== null) {
    module.preRun.push(function() {
      // The game does not start until the script is here (or never).
      addRunDependency('script');
      if (!/^[A-Za-z0-9_.-]+$/.test(name) || name === '.' || name === '..') {
        show('Vornix script', 'Not a plain file name: ' + name);
        window.vornixDone = true;
        window.vornixStatus = 2;
        return;
      }
      fetch(name, { cache: 'no-store' }).then(function(response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.arrayBuffer();
      }).then(function(bytes) {
        module.vornixScriptBytes = new Uint8Array(bytes);
        removeRunDependency('script');
      }).catch(function(error) {
        show('Vornix script', 'The script ' + name + ' cannot be fetched: ' + error.message);
        window.vornixDone = true;
        window.vornixStatus = 2;
      });
    });
  } else if ('serviceWorker' in navigator) {
    // The site for a visit without network (a scripted run needs none).
    navigator.serviceWorker.register('sw.js').catch(function(e) { console.warn('no offline copy: ' + e); });
  }

  // The game's files: gzip on the wire where the browser can unpack it.
  var packed = typeof DecompressionStream === 'function';
  var files = ['vornix-data.js', 'vornix.js', 'vornix.wasm', 'vornix.data'];
  var loaded = {}, total = {}, got = {};
  var cacheName = 'vornix-' + build.version;

  function kb(n) { return Math.round(n / 1024).toLocaleString('en') + ' KB'; }
  function progress() {
    var have = 0, all = 0, known = true;
    files.forEach(function(f) {
      have += got[f] || 0;
      if (total[f] > 0) all += total[f]; else known = false;
    });
    var bar = el('progress');
    if (known && all > 0) {
      bar.max = all;
      bar.value = have;
      el('loading-text').textContent = 'Loading\u2026 ' + kb(have) + ' of ' + kb(all);
    } else {
      bar.removeAttribute('value');
      el('loading-text').textContent = 'Loading\u2026 ' + kb(have);
    }
  }

  function unpack(bytes) {
    // A host that sent the file with its own Content-Encoding has had it
    // unpacked by the browser already.
    if (!packed || bytes.length < 2 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) return Promise.resolve(bytes.buffer);
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer();
  }

  function load(file) {
    // The data package's packed form also holds differences, not bytes.
    var data = file === 'vornix.data';
    var url = packed ? file + (data ? '.packed' : '.gz') : file;
    return fetch(url).then(function(response) {
      if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
      total[file] = Number(response.headers.get('Content-Length')) || (build.sizes && build.sizes[url]) || 0;
      var keep = response.clone();
      var reader = response.body.getReader(), parts = [];
      function next() {
        return reader.read().then(function(r) {
          if (r.done) return;
          parts.push(r.value);
          got[file] = (got[file] || 0) + r.value.length;
          progress();
          return next();
        });
      }
      return next().then(function() {
        // Kept for a visit without network (the worker serves it then).
        if (window.caches && name === null) {
          caches.open(cacheName).then(function(c) { return c.put(url, keep); }).catch(function() {});
        }
        var bytes = new Uint8Array(got[file] || 0), at = 0;
        parts.forEach(function(p) { bytes.set(p, at); at += p.length; });
        return unpack(bytes);
      });
    }).then(function(buffer) {
      if (packed && data) {
        // Each byte was stored as its difference to the byte two before.
        var b = new Uint8Array(buffer);
        for (var i = 2; i < b.length; ++i) b[i] = (b[i] + b[i - 2]) & 0xFF;
      }
      loaded[file] = buffer;
    });
  }

  function run(code) {
    var script = document.createElement('script');
    script.textContent = new TextDecoder().decode(code);
    document.body.appendChild(script);
  }

  progress();
  Promise.all(files.map(load)).then(function() {
    module.wasmBinary = loaded['vornix.wasm'];
    module.getPreloadedPackage = function() { return loaded['vornix.data']; };
    run(loaded['vornix-data.js']);
    run(loaded['vornix.js']);
  }).catch(function(error) {
    show('Vornix', 'The game could not be loaded: ' + (error && error.message ? error.message : error) +
         '\nCheck the connection and reload the page.');
  });
  return module;
})();
