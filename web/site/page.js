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
  var tempsRetenus = 1500; // frame times kept: the last minute or so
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

  // The program's SDL takes every key the document gets, and cancels Tab and Backspace: a keyboard
  // user could not leave the canvas, nor type in a field. Here, before it, the keys that belong to
  // the browser or to the focused control are kept from it: Tab and Shift+Tab always (focus moves
  // on), keys with Ctrl, Alt or Meta and the function keys (the browser's shortcuts), every key in
  // a field that edits text or a number, Space on a checkbox, Enter and Space on a button, a link
  // or a summary (a key's button handles its own). Every other key, with the focus on the canvas,
  // on a checkbox or on the page itself, is the program's.
  function toucheDuNavigateur(evenement) {
    var cle = evenement.key;
    if (cle === 'Tab' || evenement.ctrlKey || evenement.altKey || evenement.metaKey || /^F\d+$/.test(cle)) return true;
    var cible = evenement.target;
    if (!cible || !cible.tagName) return false;
    var nom = cible.tagName.toLowerCase();
    var activation = cle === 'Enter' || cle === ' ';
    if (nom === 'input') {
      var type = (cible.type || '').toLowerCase();
      if (type === 'checkbox' || type === 'radio') return cle === ' ';
      if (type === 'button' || type === 'submit' || type === 'reset') return activation;
      return true;
    }
    if (nom === 'select' || nom === 'textarea' || cible.isContentEditable) return true;
    if (nom === 'button' || nom === 'a' || nom === 'summary') return activation;
    return false;
  }
  ['keydown', 'keypress', 'keyup'].forEach(function (type) {
    window.addEventListener(type, function (evenement) {
      if (toucheDuNavigateur(evenement)) {
        if (!evenement.target.closest || !evenement.target.closest('button[data-touche]')) evenement.stopImmediatePropagation();
        return;
      }
      if (type === 'keydown' && window.Module && Module.toucheEnvoyee) Module.toucheEnvoyee(evenement.key);
    }, true);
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

  // A link that downloads contenu (a Blob) as nom, in an item added to the list `liste`; the
  // item is returned, its link first. The plots' downloads use it too (fil.offreLien).
  function offreLien(nom, contenu, liste) {
    var lien = document.createElement('a');
    lien.href = URL.createObjectURL(contenu);
    lien.download = nom;
    lien.textContent = nom;
    var entree = document.createElement('li');
    entree.appendChild(lien);
    liste.appendChild(entree);
    return entree;
  }
  fil.offreLien = offreLien;

  function proposeFichier(nom, contenu) {
    fil.fichiers.push(nom);
    var entree = offreLien(nom, contenu, images);
    var lien = entree.firstChild;
    // The pause redraws nothing: the canvas still shows the picture just saved.
    canevas.toBlob(function (png) {
      var lienPng = document.createElement('a');
      lienPng.href = URL.createObjectURL(png);
      lienPng.download = nom.replace(/\.bmp$/, '.png');
      lienPng.textContent = 'the same as PNG';
      entree.appendChild(document.createTextNode(' — '));
      entree.appendChild(lienPng);
    }, 'image/png');
    lien.click();
  }

  function champsDuFormulaire(formulaire) {
    return Array.prototype.slice.call(formulaire.querySelectorAll('[name^="--"]'));
  }

  // "--option value" for each field of the form that is not at its default, in the form's order,
  // and the same choices as the address's query.
  function choixDuFormulaire(formulaire) {
    var argumentsChoisis = [];
    var adresse = new URLSearchParams();
    champsDuFormulaire(formulaire).forEach(function (champ) {
      var valeur = champ.value.trim();
      if (valeur === champ.dataset.defaut) return;
      argumentsChoisis.push(champ.name, valeur);
      if (champ.id) adresse.set(champ.id, valeur);
    });
    return { arguments: argumentsChoisis, requete: adresse.toString() };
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
      if (fil.images === 0) fil.premiereImage = maintenant;
      fil.images++;
      fil.tempsImages.push(maintenant);
      if (fil.tempsImages.length > tempsRetenus) fil.tempsImages.shift();
      // The program sleeps between the frames of a run and waits for an event in a pause: frames
      // in a row with no wait among them are a run (a drag in a pause draws one frame a wait).
      if (++imagesSansAttente >= imagesDUneMarche && fil.etat !== 'marche') decritEtat('marche');
    },
    enAttente: function () {
      imagesSansAttente = 0;
      if (fil.etat !== 'pause') decritEtat('pause');
    },
    proposeFichier: proposeFichier,
    onExit: function (statut) {
      fil.statut = statut;
      decritEtat('fin');
    },
    onAbort: function (raison) {
      fil.etat = 'fin';
      etat.textContent = 'The program stopped: ' + raison;
    }
  };
  fil.etat = 'chargement'; // then 'pause', 'marche' or 'fin', as the status line says
  var imagesSansAttente = 0;
  var imagesDUneMarche = 5;
  var messagesVus = 0;     // fil.messages already told on the status line

  // The simulated time of the newest frame, when the page's plots receive it (fil's page).
  function tempsSimule() {
    var temps = fil.courbes && fil.courbes.temps;
    return temps && temps.length ? temps[temps.length - 1] : null;
  }

  // The status line, read out by screen readers as it changes: running, paused (at which simulated
  // time, and with the program's newest message, a runaway's for one), or ended and how.
  function decritEtat(quoi) {
    fil.etat = quoi;
    var t = tempsSimule();
    var aT = t === null ? '' : ' at t = ' + t.toFixed(3) + ' s of simulated time';
    var nouveau = fil.messages.slice(messagesVus).map(function (m) { return m[1]; }).join(' ');
    messagesVus = fil.messages.length;
    var texte;
    if (quoi === 'marche') {
      texte = 'Running. Enter, or Start / pause, pauses it.';
    } else if (quoi === 'pause') {
      texte = (fil.images <= 1 && t === null ? 'Paused at the start' : 'Paused' + aT) + '. Enter, or Start / pause, ' +
              (fil.images <= 1 ? 'starts the chain.' : 'resumes.');
      if (nouveau) texte += ' The program says: ' + nouveau;
    } else {
      texte = 'The program ended' + aT + ' with exit status ' + fil.statut + '.' + (nouveau ? ' ' + nouveau : '') +
              (document.getElementById('options') ? ' Change the options to run it again.' : ' Reload the page to run it again.');
    }
    etat.textContent = texte;
  }

  // Keys the program ignores at this moment get a word on the status line, rather than nothing.
  Module.toucheEnvoyee = function (cle) {
    if (cle === ' ' && fil.etat === 'marche')
      etat.textContent = 'A snapshot is taken in a pause: pause first (Enter), then Snapshot.';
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

  // fil's form. The fields named --option carry the command line; the other controls (sliders,
  // the integrators to compare, the spread's two numbers) only fill those fields, and follow them
  // when they are typed in. The canvas shows the chain the fields describe until Start.
  var champ = function (id) { return document.getElementById(id); };
  var commande = champ('commande');

  // A log-scale slider's value is the decimal logarithm of its field's: data-chiffres significant
  // digits are kept (0: a whole number). A linear slider (the angles and velocities of every rod)
  // gives its own value.
  function valeurDuCurseur(curseur) {
    if (curseur.dataset.echelle !== 'log') return curseur.value;
    var cible = champ(curseur.dataset.pour);
    var v = Math.min(Math.max(Math.pow(10, Number(curseur.value)), Number(cible.min)), Number(cible.max));
    var chiffres = Number(curseur.dataset.chiffres);
    return String(chiffres === 0 ? Math.round(v) : Number(v.toPrecision(chiffres)));
  }

  // The slider at its field's value, when that is one number in the slider's range (for a list of
  // angles, when they are all equal); otherwise the slider stays where it was.
  function suisLeChamp(curseur) {
    var morceaux = champ(curseur.dataset.pour).value.split(',');
    var v = Number(morceaux[0]);
    if (morceaux[0].trim() === '' || !isFinite(v) || morceaux.some(function (m) { return Number(m) !== v; })) return;
    if (curseur.dataset.echelle === 'log') {
      if (!(v > 0)) return;
      v = Math.log10(v);
    }
    if (v >= Number(curseur.min) && v <= Number(curseur.max)) curseur.value = String(v);
    curseur.setAttribute('aria-valuetext', champ(curseur.dataset.pour).value.trim());
  }

  var curseurs = Array.prototype.slice.call(formulaire.querySelectorAll('input.curseur'));
  var casesComparees = Array.prototype.slice.call(formulaire.querySelectorAll('input.compare'));
  var etaleK = champ('spread-k');
  var etaleDegres = champ('spread-deg');

  // Ticking an integrator puts it at the end of the list (the first listed is the black chain);
  // unticking takes it out.
  function comparaisonDesCases(caseCochee) {
    var liste = champ('compare').value.split(',').map(function (m) { return m.trim(); })
      .filter(function (m) { return m !== '' && m !== caseCochee.value; });
    if (caseCochee.checked) liste.push(caseCochee.value);
    champ('compare').value = liste.join(',');
  }

  // The fields' helpers follow the fields: after the address filled them, and after typing.
  function suisLesChamps() {
    curseurs.forEach(suisLeChamp);
    var comparees = champ('compare').value.split(',').map(function (m) { return m.trim(); });
    casesComparees.forEach(function (c) { c.checked = comparees.indexOf(c.value) >= 0; });
    var etale = champ('spread').value.split(',');
    etaleK.value = etale.length === 2 ? etale[0].trim() : '';
    etaleDegres.value = etale.length === 2 ? etale[1].trim() : '';
  }

  // The command line Start sends, shown as the choices change.
  function actualise() {
    commande.textContent = [programme].concat(choixDuFormulaire(formulaire).arguments).join(' ');
    dessineApercu();
  }

  formulaire.addEventListener('input', function (evenement) {
    var cible = evenement.target;
    if (cible.classList.contains('curseur')) {
      champ(cible.dataset.pour).value = valeurDuCurseur(cible);
      cible.setAttribute('aria-valuetext', champ(cible.dataset.pour).value);
    } else if (cible.classList.contains('compare')) {
      comparaisonDesCases(cible);
    } else if (cible.classList.contains('etalement')) {
      var k = etaleK.value.trim();
      var degres = etaleDegres.value.trim();
      champ('spread').value = k === '' && degres === '' ? '' : k + ',' + degres;
    } else {
      suisLesChamps();
    }
    actualise();
  });
  // A checkbox's change is not always an input event in older browsers.
  formulaire.addEventListener('change', function (evenement) {
    if (evenement.target.classList.contains('compare')) actualise();
  });

  // The preview: the start frame fil draws, computed here from the fields. Same geometry as fil's
  // window: the pivot at the middle pixel, the chain 200 pixels long, each joint rounded by + 0.5
  // then truncation from unrounded running sums, each rod a line of the pixels the program's line
  // walk visits (along the major axis from the upper, or left, end; the minor steps after i major
  // steps are i * minor / major rounded to nearest, a half rounded toward the start). White
  // ground, the first chain black, the others over it in their colours.
  var largeur = canevas.width;
  var hauteur = canevas.height;
  var longueurFil = 200;
  var degre = 3.14159265358979323846 / 180;
  var contexte = canevas.getContext('2d', { alpha: false });
  var imageApercu = contexte.createImageData(largeur, hauteur);
  var pixelsApercu = new Uint32Array(imageApercu.data.buffer);
  var paletteComparee = [[0, 0, 0], [230, 80, 0], [0, 80, 230], [0, 150, 30], [150, 30, 190], [130, 100, 20],
                         [0, 160, 170], [220, 0, 120]];
  var rampeEtalee = [[0, 0, 0], [0, 70, 230], [225, 25, 0]];
  // The integrators as the form lists them (made by the build from their table, integrateurs.def).
  var integrateurs = casesComparees.map(function (c) { return c.value; });
  var apercuActif = true;
  var nombreApercu = 0; // masses of the chain shown
  var anglesApercu = [];  // its angles in degrees, as the angles field gives them
  var glissementMax = 100; // longer chains are drawn, not dragged

  // A number as fil reads one: decimal, optional sign, point and exponent, in [min, max].
  function lisNombre(texte, min, max) {
    if (!/^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$/.test(texte)) return null;
    var v = Number(texte);
    return v >= min && v <= max ? v : null;
  }

  // One value for every rod, or one per rod; null when fil would refuse the list.
  function lisListe(texte, masses, min, max) {
    var morceaux = texte.split(',');
    if (morceaux.length !== 1 && morceaux.length !== masses) return null;
    var valeurs = morceaux.map(function (m) { return lisNombre(m, min, max); });
    if (valeurs.some(function (v) { return v === null; })) return null;
    while (valeurs.length < masses) valeurs.push(valeurs[0]);
    return valeurs;
  }

  function couleurPixel(rvb) {
    return ((255 << 24) | (rvb[2] << 16) | (rvb[1] << 8) | rvb[0]) >>> 0;
  }

  // Chain `rang` of `nombre` spread chains: black, blue halfway, red at the last.
  function couleurEtalee(rang, nombre) {
    var position = 2 * rang / (nombre - 1);
    var segment = position < 1 ? 0 : 1;
    var u = position - segment;
    var a = rampeEtalee[segment];
    var b = rampeEtalee[segment + 1];
    return [0, 1, 2].map(function (c) { return Math.round(a[c] + (b[c] - a[c]) * u); });
  }

  function point(x, y, couleur) {
    if (x >= 0 && x < largeur && y >= 0 && y < hauteur) pixelsApercu[y * largeur + x] = couleur;
  }

  function ligne(x1, y1, x2, y2, couleur) {
    var dx = Math.abs(x2 - x1);
    var dy = Math.abs(y2 - y1);
    var parX = dx >= dy;
    var depuisPremier = parX ? y1 < y2 : x1 < x2;
    var debut = depuisPremier ? [x1, y1] : [x2, y2];
    var fin = depuisPremier ? [x2, y2] : [x1, y1];
    var majeur = parX ? dx : dy;
    var mineur = parX ? dy : dx;
    var sens = (parX ? debut[0] <= fin[0] : debut[1] <= fin[1]) ? 1 : -1;
    for (var i = 0; i <= majeur; ++i) {
      var produit = i * mineur;
      var pas = majeur === 0 ? 0 : Math.floor(produit / majeur) + (2 * (produit % majeur) > majeur ? 1 : 0);
      if (parX) point(debut[0] + sens * i, debut[1] + pas, couleur);
      else point(debut[0] + pas, debut[1] + sens * i, couleur);
    }
  }

  // The joints of a chain from its angles in radians from the horizontal, unrounded: [x0, y0, x1, ...].
  function articulations(angles, longueurTige) {
    var points = [Math.floor(largeur / 2), Math.floor(hauteur / 2)];
    for (var i = 0; i < angles.length; ++i)
      points.push(points[2 * i] + Math.cos(angles[i]) * longueurTige,
                  points[2 * i + 1] - Math.sin(angles[i]) * longueurTige);
    return points;
  }

  function traceChaine(angles, longueurTige, couleur) {
    var points = articulations(angles, longueurTige);
    for (var i = 0; i < angles.length; ++i)
      ligne(Math.trunc(points[2 * i] + 0.5), Math.trunc(points[2 * i + 1] + 0.5),
            Math.trunc(points[2 * i + 2] + 0.5), Math.trunc(points[2 * i + 3] + 0.5), couleur);
  }

  // The chains the fields start, as [angles in radians, colour]: one, those compared (from the
  // same start) or those spread (the last rod's angle k DEG further for chain k).
  function chainesDuFormulaire() {
    var masses = lisNombre(champ('masses').value, 1, 100000);
    if (masses === null || masses !== Math.floor(masses)) return [];
    var degres = lisListe(champ('angles').value, masses, -360, 360);
    if (degres === null) return [];
    var angles = degres.map(function (v) { return (v + -90) * degre; });
    var chaines = [[angles, [0, 0, 0]]];
    var comparees = champ('compare').value.trim() === '' ? [] : champ('compare').value.split(',');
    var etale = champ('spread').value.trim() === '' ? [] : champ('spread').value.split(',');
    if (comparees.length >= 2 && comparees.length <= 8 &&
        comparees.every(function (m) { return integrateurs.indexOf(m.trim()) >= 0; })) {
      for (var c = 1; c < comparees.length; ++c) chaines.push([angles, paletteComparee[c]]);
    } else if (etale.length === 2 && /^\s*\d+\s*$/.test(etale[0]) && lisNombre(etale[1], -360, 360) !== null) {
      var nombre = Number(etale[0]);
      var ecart = lisNombre(etale[1], -360, 360) * degre;
      if (nombre >= 2 && nombre <= 100) {
        chaines[0][1] = couleurEtalee(0, nombre);
        for (var k = 1; k < nombre; ++k) {
          var anglesK = angles.slice();
          anglesK[masses - 1] += k * ecart;
          chaines.push([anglesK, couleurEtalee(k, nombre)]);
        }
      }
    }
    nombreApercu = masses;
    anglesApercu = degres;
    return chaines;
  }

  function dessineApercu() {
    if (!apercuActif) return;
    pixelsApercu.fill(0xffffffff);
    nombreApercu = 0;
    var chaines = chainesDuFormulaire();
    chaines.forEach(function (chaine) {
      traceChaine(chaine[0], longueurFil / nombreApercu, couleurPixel(chaine[1]));
    });
    contexte.putImageData(imageApercu, 0, 0);
  }

  // Dragging mass k of the preview turns rod k toward the pointer from mass k - 1; the angles
  // field becomes the list of every rod's angle, the dragged one to a tenth of a degree. The
  // pointer's pixel is read as the program's own mouse reads it: its offset in the canvas's box,
  // scaled to the canvas's pixels and truncated.
  var tigeTenue = -1;
  var rayonPrise = 16; // CSS pixels from a mass that still take it

  function pixelDuPointeur(evenement) {
    var boite = canevas.getBoundingClientRect();
    return [Math.floor((evenement.clientX - boite.left) * largeur / boite.width),
            Math.floor((evenement.clientY - boite.top) * hauteur / boite.height), largeur / boite.width];
  }

  function masseSousLePointeur(evenement) {
    if (nombreApercu < 1 || nombreApercu > glissementMax) return -1;
    var p = pixelDuPointeur(evenement);
    var points = articulations(anglesApercu.map(function (v) { return (v + -90) * degre; }),
                               longueurFil / nombreApercu);
    var plusProche = -1;
    var distanceMin = Math.max(rayonPrise * p[2], 4);
    for (var k = 1; k <= nombreApercu; ++k) {
      var d = Math.hypot(points[2 * k] - p[0], points[2 * k + 1] - p[1]);
      if (d <= distanceMin) {
        distanceMin = d;
        plusProche = k - 1;
      }
    }
    return plusProche;
  }

  function tourneTige(evenement) {
    var p = pixelDuPointeur(evenement);
    var points = articulations(anglesApercu.map(function (v) { return (v + -90) * degre; }),
                               longueurFil / nombreApercu);
    var dx = p[0] - points[2 * tigeTenue];
    var dy = p[1] - points[2 * tigeTenue + 1];
    if (dx === 0 && dy === 0) return;
    // From the downward vertical, counter-clockwise on screen, whose y axis points down.
    var angle = Math.round(Math.atan2(dx, dy) / degre * 10) / 10;
    var morceaux = champ('angles').value.split(',').map(function (m) { return m.trim(); });
    while (morceaux.length < nombreApercu) morceaux.push(morceaux[0]);
    morceaux[tigeTenue] = String(angle === 0 ? 0 : angle);
    champ('angles').value = morceaux.join(',');
    suisLesChamps();
    actualise();
  }

  function presse(evenement) {
    if (evenement.button !== 0) return;
    tigeTenue = masseSousLePointeur(evenement);
    if (tigeTenue < 0) return;
    evenement.preventDefault();
    canevas.style.cursor = 'grabbing';
  }

  function bouge(evenement) {
    if (tigeTenue >= 0) {
      tourneTige(evenement);
    } else if (evenement.target === canevas) {
      canevas.style.cursor = masseSousLePointeur(evenement) >= 0 ? 'grab' : '';
    }
  }

  function lache(evenement) {
    if (tigeTenue < 0) return;
    tourneTige(evenement);
    tigeTenue = -1;
    canevas.style.cursor = '';
  }

  canevas.addEventListener('mousedown', presse);
  window.addEventListener('mousemove', bouge);
  window.addEventListener('mouseup', lache);

  // From Start on, the canvas and its mouse are the program's alone.
  function arreteApercu() {
    apercuActif = false;
    tigeTenue = -1;
    canevas.removeEventListener('mousedown', presse);
    window.removeEventListener('mousemove', bouge);
    window.removeEventListener('mouseup', lache);
    canevas.style.cursor = '';
  }

  remplisDepuisAdresse(formulaire);
  suisLesChamps();
  actualise();
  // Until now the button was off: sent earlier, the form would have left the page.
  champ('demarre').disabled = false;
  formulaire.addEventListener('submit', function (evenement) {
    evenement.preventDefault();
    var choix = choixDuFormulaire(formulaire);
    history.replaceState(null, '', choix.requete ? '?' + choix.requete : location.pathname);
    Module.arguments = choix.arguments;
    commande.textContent = [programme].concat(Module.arguments).join(' ');
    arreteApercu();
    // The program runs once per page: the form folds to its command line, with a way back to it
    // (the page again, its address holding the choices), and the canvas comes into view, the
    // buttons above it, with the keyboard's focus.
    Array.prototype.forEach.call(formulaire.elements, function (element) { element.disabled = true; });
    formulaire.hidden = true;
    champ('commande-lancee').textContent = commande.textContent;
    champ('modifie').href = location.pathname + location.search + '#options';
    champ('resume').hidden = false;
    champ('telecharge-csv').disabled = false;
    document.querySelector('.programme').scrollIntoView({ block: 'start' });
    canevas.focus({ preventScroll: true });
    etat.textContent = 'Loading the program…';
    lance();
  });

  // The address holds the run's choices: copied, it starts the same run elsewhere.
  champ('copie-lien').addEventListener('click', function () {
    var lien = location.href.replace(/#.*$/, '');
    var dit = function (texte) { champ('etat-lien').textContent = texte; };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(lien).then(function () { dit('Link copied: ' + lien); },
                                               function () { dit('Copy this link: ' + lien); });
    } else {
      dit('Copy this link: ' + lien);
    }
  });

  // The run as CSV: fil_csv in a worker (csv.js) writes the run of the same options from the start
  // to the newest frame's simulated time, exactly as the desktop's fil --csv writes it.
  var telechargeCsv = champ('telecharge-csv');
  var etatTelechargement = champ('etat-telechargement');
  fil.csv = null; // the last CSV's {arguments, statut, messages, octets (a Uint8Array)}
  // The fewest steps between two rows that keep the CSV of duree seconds under csvMax bytes: a
  // row holds the time and 2 N + 4 numbers per chain, of some 22 characters. The step is the
  // form's, or 1 ms, the largest fil picks itself. (5 000 links over 10 s, every step: 2 GB.)
  var csvMax = 64e6;
  function rangeesTenues(duree) {
    var masses = Number(champ('masses').value) || 10;
    var pas = Number(champ('step').value) || 0.001;
    var comparees = champ('compare').value.split(',').filter(function (m) { return m.trim() !== ''; }).length;
    var etalees = Number(champ('spread').value.split(',')[0]) || 0;
    var chaines = Math.max(1, comparees, etalees);
    var octets = (duree / pas) * (1 + chaines * (2 * masses + 4)) * 22;
    return Math.max(1, Math.ceil(octets / csvMax));
  }

  function ecritCsv() {
    var duree = tempsSimule();
    if (!(duree > 0)) {
      etatTelechargement.textContent = 'Start the chain first: the CSV ends at the simulated time shown.';
      return;
    }
    var tous = Math.max(1, Math.floor(Number(champ('csv-every').value)) || 1);
    var tousMin = rangeesTenues(duree);
    if (tous < tousMin) {
      tous = tousMin;
      champ('csv-every').value = String(tous);
    }
    var fichier = 'fil.csv';
    var argumentsCsv = Module.arguments.concat(['--csv', fichier, '--duration', String(duree), '--every', String(tous)]);
    telechargeCsv.disabled = true;
    etatTelechargement.textContent = 'Writing the run as CSV up to t = ' + duree + ' s…';
    var travailleur = new Worker('csv.js');
    travailleur.onmessage = function (reponse) {
      travailleur.terminate();
      telechargeCsv.disabled = false;
      var r = reponse.data;
      fil.csv = { arguments: argumentsCsv, statut: r.statut, messages: r.messages, octets: r.octets };
      if (!r.octets) {
        etatTelechargement.textContent = 'fil wrote no CSV (exit status ' + r.statut + '): ' + r.messages.join(' ');
        return;
      }
      var nom = ('fil_' + new URLSearchParams(location.search).toString().replace(/[^A-Za-z0-9.,=-]+/g, '_') +
                 '_t' + duree + '.csv').replace(/^fil__/, 'fil_');
      var entree = offreLien(nom, new Blob([r.octets], { type: 'text/csv' }), champ('fichiers-courbes'));
      var lien = entree.firstChild;
      entree.appendChild(document.createTextNode(' (' + r.octets.length + ' bytes; fil ' + argumentsCsv.join(' ') + ')'));
      etatTelechargement.textContent = 'The CSV is ready' + (r.statut ? ' (exit status ' + r.statut + ': ' +
                                       r.messages.join(' ') + ')' : '') + '.';
      lien.click();
    };
    travailleur.postMessage({ arguments: argumentsCsv, fichier: fichier });
  }
  telechargeCsv.addEventListener('click', ecritCsv);
})();
