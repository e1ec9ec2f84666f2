'use strict';
// Runs the program named by the page's body around its canvas: shows its messages, its exit
// status and its snapshots. A page with a form of options (fil's) starts the program when the
// form is sent, with the options whose value differs from the default as its command line; the
// page's address keeps those choices (?masses=2&angles=30), so that a reload or a shared link
// fills the form with them again. window.fil records what the page saw, for the tests and for
// measurements: frames shown and when, messages, files offered, the exit status.
(function () {
  var programme = document.body.dataset.programme;
  var etat = document.getElementById('etat');
  var messages = document.getElementById('messages');
  var images = document.getElementById('images');
  var canevas = document.getElementById('canvas');
  var tempsRetenus = 600; // frame times kept: the last 24 seconds or so
  // The program paints every pixel opaque: an opaque canvas spares the browser blending it with
  // the page at each frame. The context's attributes are fixed by whoever asks for it first.
  canevas.getContext('2d', { alpha: false });

  // The buttons of the keys: each sends its key's press and release to the program as the keyboard
  // does (the page's SDL reads keyCode, which a script's KeyboardEvent cannot be given otherwise).
  // Enter or Space on a focused button presses that button, once: not the key as well, and not the
  // browser's own activation after it.
  var codesTouches = {
    Enter: [13, 'Enter', 'Enter'], Escape: [27, 'Escape', 'Escape'], Delete: [46, 'Delete', 'Delete'],
    ' ': [32, ' ', 'Space'], e: [69, 'e', 'KeyE'], t: [84, 't', 'KeyT']
  };
  function envoieTouche(nom) {
    var code = codesTouches[nom];
    ['keydown', 'keyup'].forEach(function (type) {
      var evenement = new KeyboardEvent(type, { key: code[1], code: code[2], bubbles: true, cancelable: true });
      Object.defineProperty(evenement, 'keyCode', { get: function () { return code[0]; } });
      Object.defineProperty(evenement, 'which', { get: function () { return code[0]; } });
      document.dispatchEvent(evenement);
    });
  }
  Array.prototype.forEach.call(document.querySelectorAll('button[data-touche]'), function (bouton) {
    bouton.addEventListener('click', function () { envoieTouche(bouton.dataset.touche); });
    ['keydown', 'keypress', 'keyup'].forEach(function (type) {
      bouton.addEventListener(type, function (evenement) {
        if (evenement.key !== 'Enter' && evenement.key !== ' ') return;
        evenement.preventDefault();
        evenement.stopPropagation();
        if (type === 'keydown' && !evenement.repeat) envoieTouche(bouton.dataset.touche);
      });
    });
  });

  // A finger on the canvas is the mouse's left button: the program gets the same events from both
  // (fil takes a mass with either). The page's SDL would turn a touch into the mouse too, but it
  // places a finger as if the page were never scrolled; a mouse event made here from the touch
  // carries the touch's own place. Listening before everyone else, at the document, keeps the touch
  // itself from the canvas.
  var sourisDuDoigt = { touchstart: 'mousedown', touchmove: 'mousemove', touchend: 'mouseup', touchcancel: 'mouseup' };
  Object.keys(sourisDuDoigt).forEach(function (type) {
    document.addEventListener(type, function (evenement) {
      if (evenement.target !== canevas) return;
      evenement.preventDefault();
      evenement.stopImmediatePropagation();
      var doigt = evenement.changedTouches[0];
      if (!doigt) return;
      canevas.dispatchEvent(new MouseEvent(sourisDuDoigt[type], {
        bubbles: true, cancelable: true, view: window, button: 0,
        buttons: sourisDuDoigt[type] === 'mouseup' ? 0 : 1,
        clientX: doigt.clientX, clientY: doigt.clientY, screenX: doigt.screenX, screenY: doigt.screenY
      }));
    }, { capture: true, passive: false });
  });

  var fil = window.fil = {
    images: 0,        // frames shown
    tempsImages: [],  // performance.now() of the last frames shown
    lancement: null,  // performance.now() when the program was started
    premiereImage: null, // performance.now() of the first frame
    messages: [],     // lines written by the program, as [stream, text]
    fichiers: [],     // names of the snapshots offered
    statut: null,     // exit status once the program has ended
    erreurs: []       // errors no handler took: uncaught exceptions and rejected promises
  };

  // A program that quits from a pause ends inside a wait that ASYNCIFY resumed from a promise:
  // the runtime's exit unwinds it by throwing ExitStatus, which that promise then rejects with.
  // The program has ended as it meant to (onExit has its status): that rejection is no error.
  // Anything else is recorded, and still reaches the console.
  function estFinDuProgramme(raison) {
    return raison !== null && typeof raison === 'object' && raison.name === 'ExitStatus';
  }
  window.addEventListener('unhandledrejection', function (evenement) {
    if (estFinDuProgramme(evenement.reason)) {
      evenement.preventDefault();
      return;
    }
    var raison = evenement.reason;
    fil.erreurs.push(raison && raison.message ? raison.message : String(raison));
  });
  window.addEventListener('error', function (evenement) {
    if (estFinDuProgramme(evenement.error)) {
      evenement.preventDefault();
      return;
    }
    fil.erreurs.push(String(evenement.message));
  });

  function ajouteMessage(flux, texte) {
    fil.messages.push([flux, texte]);
    var ligne = document.createElement('span');
    ligne.className = flux;
    ligne.textContent = texte + '\n';
    messages.appendChild(ligne);
  }

  // The programs write ISO 8859-1 text: each byte is one character.
  function flux(nom) {
    var ligne = '';
    return function (octet) {
      if (octet === null || octet === 10) {
        if (octet === 10 || ligne !== '') ajouteMessage(nom, ligne);
        ligne = '';
      } else {
        ligne += String.fromCharCode(octet);
      }
    };
  }

  function proposeFichier(nom, contenu) {
    fil.fichiers.push(nom);
    var lien = document.createElement('a');
    lien.href = URL.createObjectURL(contenu);
    lien.download = nom;
    lien.textContent = nom;
    var entree = document.createElement('li');
    entree.appendChild(lien);
    // The pause redraws nothing: the canvas still shows the picture just saved.
    canevas.toBlob(function (png) {
      var lienPng = document.createElement('a');
      lienPng.href = URL.createObjectURL(png);
      lienPng.download = nom.replace(/\.bmp$/, '.png');
      lienPng.textContent = 'the same as PNG';
      entree.appendChild(document.createTextNode(' — '));
      entree.appendChild(lienPng);
    }, 'image/png');
    images.appendChild(entree);
    lien.click();
  }

  function champsDuFormulaire(formulaire) {
    return Array.prototype.slice.call(formulaire.querySelectorAll('[name^="--"]'));
  }

  // "--option value" for each field of the form that is not at its default, in the form's order;
  // the address gets the same choices.
  function argumentsDuFormulaire(formulaire) {
    var argumentsChoisis = [];
    var adresse = new URLSearchParams();
    champsDuFormulaire(formulaire).forEach(function (champ) {
      var valeur = champ.value.trim();
      if (valeur === champ.dataset.defaut) return;
      argumentsChoisis.push(champ.name, valeur);
      if (champ.id) adresse.set(champ.id, valeur);
    });
    var requete = adresse.toString();
    history.replaceState(null, '', requete ? '?' + requete : location.pathname);
    return argumentsChoisis;
  }

  function remplisDepuisAdresse(formulaire) {
    var adresse = new URLSearchParams(location.search);
    champsDuFormulaire(formulaire).forEach(function (champ) {
      if (champ.id && adresse.has(champ.id)) champ.value = adresse.get(champ.id);
    });
  }

  window.Module = {
    canvas: canevas,
    arguments: [],
    preRun: [function () { Module.FS.init(null, flux('sortie'), flux('erreur')); }],
    // The runtime's own notes (not the program's output) go to the console only.
    print: function (texte) { console.log(texte); },
    printErr: function (texte) { console.warn(texte); },
    setStatus: function () {},
    imageMontree: function () {
      var maintenant = performance.now();
      if (fil.images === 0) {
        fil.premiereImage = maintenant;
        etat.textContent = 'Press Enter to start.';
      }
      fil.images++;
      fil.tempsImages.push(maintenant);
      if (fil.tempsImages.length > tempsRetenus) fil.tempsImages.shift();
    },
    proposeFichier: proposeFichier,
    onExit: function (statut) {
      fil.statut = statut;
      etat.textContent = 'The program ended with exit status ' + statut + '. Reload the page to start it again.';
    },
    onAbort: function (raison) {
      etat.textContent = 'The program stopped: ' + raison;
    }
  };

  function lance() {
    fil.lancement = performance.now();
    var script = document.createElement('script');
    script.src = programme + '.js';
    document.body.appendChild(script);
  }

  var formulaire = document.getElementById('options');
  if (!formulaire) {
    lance();
    return;
  }
  remplisDepuisAdresse(formulaire);
  // Until now the button was off: sent earlier, the form would have left the page.
  document.getElementById('demarre').disabled = false;
  formulaire.addEventListener('submit', function (evenement) {
    evenement.preventDefault();
    Module.arguments = argumentsDuFormulaire(formulaire);
    document.getElementById('commande').textContent = [programme].concat(Module.arguments).join(' ');
    // The program runs once per page; its keys must not reach the fields.
    Array.prototype.forEach.call(formulaire.elements, function (champ) { champ.disabled = true; });
    document.activeElement.blur();
    etat.textContent = 'Loading the program…';
    lance();
  });
})();
