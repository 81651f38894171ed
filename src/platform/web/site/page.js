// The page's start: the settings of the game's module, and the script of
// a scripted run (index.html?script=NAME: NAME is fetched from beside the
// page and played on the virtual clock; see the README).
var Module = (function() {
  function show(caption, text) {
    document.getElementById('message-caption').textContent = caption;
    document.getElementById('message-text').textContent = text;
    document.getElementById('message').hidden = false;
    document.getElementById('loading').hidden = true;
  }
  document.getElementById('again').addEventListener('click', function() { location.reload(); });

  var module = {
    canvas: document.getElementById('screen'),
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); },
    onAbort: function(what) { show('Vornix', 'The game stopped: ' + what); },
    preRun: [],
  };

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
  }
  return module;
})();
