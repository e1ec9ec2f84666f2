'use strict';
// The worker that writes fil's page's run as CSV, away from the page's thread: the page posts
// fil's arguments (its run's options, then --csv fil.csv --duration ...); fil_csv, the desktop's
// runs without a window built for a worker, writes the file into its file system; the worker
// posts back fil's exit status, the file's bytes and fil's messages, then is done (a program
// runs once per worker).
self.onmessage = function (message) {
  var messages = [];
  self.Module = {
    arguments: message.data.arguments,
    print: function (texte) { messages.push(texte); },
    printErr: function (texte) { messages.push(texte); },
    onExit: function (statut) {
      var octets = null;
      try {
        octets = self.Module.FS.readFile(message.data.fichier);
      } catch (e) {
        octets = null;
      }
      self.postMessage({ statut: statut, octets: octets, messages: messages }, octets ? [octets.buffer] : []);
    }
  };
  importScripts('fil_csv.js');
};
