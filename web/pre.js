// Runs in the page before the game: the game's options from the page address, and the save folder.
(function () {
  // The address's query maps to the game's options: ?bot&seed=7&ab=Camera=28&man=NAME&scene=PATH.
  // Only these are taken; anything else is reported and ignored, so a shared link cannot point the game
  // at other folders or files.
  var flags = { bot: true };
  var valued = { seed: /^\d{1,10}$/, ab: /^[A-Za-z0-9_.]+=[A-Za-z0-9_.\-]+$/, man: /^[A-Za-z0-9_ \-]+$/,
                 scene: /^[A-Za-z0-9_]+(\/[A-Za-z0-9_]+)*$/ };
  var args = [];
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (flags[key] && value === '') args.push('--' + key);
    else if (valued[key] && valued[key].test(value)) args.push('--' + key, value);
    else console.log('WARNING: page option ignored: ' + key + (value ? '=' + value : ''));
  });
  Module.arguments = args;

  // The save database lives in /data, kept in the browser's IndexedDB. Its last copy is read back before
  // the game starts; the engine copies the folder there after each commit.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('saved-game');
    FS.syncfs(true, function (err) {
      if (err) console.log('ERROR: the saved game could not be read from the browser\'s storage: ' + err);
      removeRunDependency('saved-game');
    });
  });
})();
