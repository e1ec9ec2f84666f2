'use strict';
// fil's live plots beside its canvas, fed by the running program (plateformes/web/CourbesWeb.cpp
// calls Module.courbes at every frame): the energies over simulated time (with one chain its
// kinetic, potential and total energy; with several, each chain's total in its wire's colour),
// the total's change relative to g N (N + 1) / 2, on a log scale of its magnitude when asked,
// and the phase portrait (angle, angular velocity) of a chosen rod. The series keep the doubles
// received; window.fil.courbes holds them for the tests:
//   {temps: [s], chaines: [{nom, couleur, cinetique: [], potentielle: [], totale: [], ecart: []}],
//    phase: {tige (from 1), temps: [s], chaines: [{angle: [rad], vitesse: [rad/s]}]}}
// A chain that has stopped (runaway, a system not solved) gets null from then on. The plots are
// redrawn at most every 250 ms (500 ms beyond 4 chains, whose traces cost more to draw), and only
// those in view, so that the page's thread keeps its time for the frames (docs/performance.md).
(function () {
  var section = document.getElementById('courbes');
  if (!section || !window.uPlot || !window.Module || !window.fil) return;

  var periodeTrace = 250;   // ms between two redraws at most; set for the run's chains
  var pointsParTrace = 4000; // points kept per plot and chain, before the chains share them
  var valeursParChaine = 7;  // what CourbesWeb.cpp writes per chain: t, Ec, Ep, E, dE, angle, velocity
  var chainesMax = 256;

  var caseLog = document.getElementById('echelle-log');
  var champTige = document.getElementById('tige-phase');
  var zones = {
    energies: document.getElementById('courbe-energies'),
    ecart: document.getElementById('courbe-ecart'),
    phase: document.getElementById('courbe-phase')
  };
  var etatCourbes = document.getElementById('etat-courbes');

  var graphiques = {};    // the uPlot of each zone
  var donnees = window.fil.courbes = { temps: [], chaines: [], phase: { tige: null, temps: [], chaines: [] } };
  // The plots themselves too, for the tests, out of the data's JSON.
  Object.defineProperty(donnees, 'graphiques', { value: graphiques });
  // The received values in order, and the series drawn from them: a history keeps aligned
  // arrays, its times first.
  var energies = historique([donnees.temps]);
  var phase = historique([donnees.phase.temps]);
  var ecartsAbsolus = []; // per chain |dE|, null where 0: the log scale's series
  var masses = 0;
  var traceAttendu = null; // the timer of the next redraw
  var enVue = { energies: true, ecart: true, phase: true }; // the plots in the window
  var enRetard = {};       // a plot left out of a redraw while out of the window
  var dernierTrace = -Infinity;

  // Aligned arrays that hold at most `capacite` points: past it, every other point goes and from
  // then on one frame in `pas` is kept, so that the points stay evenly spread over the run. The
  // newest frame is always shown: until the next kept one it holds the last place.
  function historique(tableaux) {
    return { tableaux: tableaux, capacite: pointsParTrace, pas: 1, compte: 0, provisoire: false };
  }

  function vide(h) {
    h.tableaux.forEach(function (t) { t.length = 0; });
    h.pas = 1;
    h.compte = 0;
    h.provisoire = false;
  }

  function decime(h) {
    h.tableaux.forEach(function (t) {
      var j = 0;
      for (var i = 0; i < t.length; i += 2) t[j++] = t[i];
      t.length = j;
    });
    h.pas *= 2;
    h.compte = 0;
  }

  // The index that the frame of time t writes: the next point, or the last one when it has the
  // same time (a frame drawn again in a pause) or is only the newest frame. A time earlier than
  // the last one is a new start (Delete, or a drag's new start): the history begins again.
  function place(h, t) {
    var temps = h.tableaux[0];
    var n = temps.length;
    if (n > 0 && t < temps[n - 1]) {
      vide(h);
      n = 0;
    }
    if (n > 0 && t === temps[n - 1]) return n - 1;
    h.compte++;
    var indice = n;
    if (n > 0 && h.provisoire) {
      indice = n - 1;
    } else if (n >= h.capacite) {
      decime(h);
      indice = temps.length;
    }
    h.provisoire = h.compte % h.pas !== 0;
    return indice;
  }

  function couleurCss(rgb) {
    return '#' + (0x1000000 + rgb).toString(16).slice(1);
  }

  function nombreAffiche(u, v) {
    return v == null ? '—' : Number(v.toPrecision(6)).toString();
  }

  // Axis labels with as many decimals as the step between two of them needs (uPlot gives that
  // step), in powers of ten for changes of 1e-12 as for energies of 1e6.
  function graduations(u, valeurs, axe, espace, pas) {
    var decimales = pas > 0 ? Math.max(0, -Math.floor(Math.log10(pas) + 1e-9)) : 0;
    return valeurs.map(function (v) {
      if (v == null) return '';
      if (v === 0) return '0';
      if (Math.abs(v) < 1e-3 || Math.abs(v) >= 1e6)
        return v.toExponential(Math.min(Math.max(decimales + Math.floor(Math.log10(Math.abs(v))), 0), 6));
      return v.toFixed(Math.min(decimales, 12));
    });
  }

  // The phase portrait's ranges: its data's, a little wider; one point (or none) still gets a
  // range of some width.
  function etendue(u, min, max) {
    if (min == null || max == null) return [-1, 1];
    var marge = max > min ? (max - min) * 0.05 : Math.max(Math.abs(min) * 0.1, 1e-3);
    return [min - marge, max + marge];
  }

  function largeur() {
    return Math.max(200, Math.floor(section.clientWidth));
  }

  // The phase portrait's line: its points in their order of time (uPlot's own lines assume x
  // sorted).
  function cheminPhase(u, indice, debut, fin) {
    var xs = u.data[indice][0];
    var ys = u.data[indice][1];
    var chemin = new Path2D();
    var leve = true;
    for (var i = debut; i <= fin; i++) {
      if (xs[i] == null || ys[i] == null) {
        leve = true;
        continue;
      }
      var x = u.valToPos(xs[i], 'x', true);
      var y = u.valToPos(ys[i], 'y', true);
      if (leve) chemin.moveTo(x, y);
      else chemin.lineTo(x, y);
      leve = false;
    }
    return { stroke: chemin };
  }

  function decritCanevas(u, description) {
    var canevas = u.root.querySelector('canvas');
    canevas.setAttribute('role', 'img');
    canevas.setAttribute('aria-label', description);
  }

  function seriesTemps(chaines, choisit) {
    var series = [{ label: 't (s)', value: nombreAffiche }];
    chaines.forEach(function (c, k) {
      var s = choisit(c, k);
      series.push({ label: s.nom, stroke: s.couleur, width: 1.5, value: nombreAffiche, points: { show: false } });
    });
    return series;
  }

  function creeEnergies() {
    var une = donnees.chaines.length === 1;
    var series;
    var tableaux = [donnees.temps];
    if (une) {
      var c = donnees.chaines[0];
      series = seriesTemps([0, 1, 2], function (_, k) {
        return [{ nom: 'kinetic', couleur: '#c0392b' }, { nom: 'potential', couleur: '#1f5fbf' },
                { nom: 'total', couleur: '#000000' }][k];
      });
      tableaux.push(c.cinetique, c.potentielle, c.totale);
    } else {
      series = seriesTemps(donnees.chaines, function (c) { return { nom: c.nom, couleur: c.couleur }; });
      donnees.chaines.forEach(function (c) { tableaux.push(c.totale); });
    }
    var u = new uPlot({
      width: largeur(), height: 180,
      scales: { x: { time: false } },
      axes: [{ label: 'simulated time (s)' },
             { label: une ? 'energy (s⁻²)' : 'total energy (s⁻²)', size: 70, space: 20, values: graduations }],
      series: series
    }, tableaux, zones.energies);
    decritCanevas(u, une ? 'The chain\'s kinetic, potential and total energy over simulated time'
                         : 'Each chain\'s total energy over simulated time, in its colour');
    return u;
  }

  function creeEcart() {
    var log = caseLog.checked;
    var tableaux = [donnees.temps];
    donnees.chaines.forEach(function (c, k) { tableaux.push(log ? ecartsAbsolus[k] : c.ecart); });
    var u = new uPlot({
      width: largeur(), height: 160,
      scales: { x: { time: false }, y: log ? { distr: 3, log: 10 } : {} },
      axes: [{ label: 'simulated time (s)' },
             { label: log ? '|relative ΔE|' : 'relative ΔE', size: 70, values: graduations }],
      series: seriesTemps(donnees.chaines, function (c) { return { nom: c.nom, couleur: c.couleur }; })
    }, tableaux, zones.ecart);
    decritCanevas(u, 'The total energy\'s change since the start over simulated time, divided by g N (N + 1) / 2' +
                     (log ? ', its magnitude on a logarithmic scale' : ''));
    return u;
  }

  function creePhase() {
    var series = [{}];
    var tableaux = [null];
    donnees.phase.chaines.forEach(function (p, k) {
      var c = donnees.chaines[k];
      series.push({ label: c.nom, stroke: c.couleur, width: 1, paths: cheminPhase, points: { show: false },
                    facets: [{ scale: 'x', auto: true }, { scale: 'y', auto: true }] });
      tableaux.push([p.angle, p.vitesse]);
    });
    var u = new uPlot({
      mode: 2, width: largeur(), height: 220,
      scales: { x: { time: false, range: etendue }, y: { range: etendue } },
      cursor: { show: false },
      legend: { live: false, show: donnees.chaines.length > 1 },
      axes: [{ label: 'angle θ from the horizontal, counter-clockwise (rad)', values: graduations },
             { label: 'angular velocity (rad/s)', size: 60, values: graduations }],
      series: series
    }, tableaux, zones.phase);
    decritCanevas(u, 'Phase portrait of rod ' + donnees.phase.tige + ': its angle against its angular velocity');
    return u;
  }

  function remplace(nom, cree) {
    if (graphiques[nom]) graphiques[nom].destroy();
    graphiques[nom] = cree();
    enRetard[nom] = false;
  }

  // The plots in the window: the others are redrawn when they come into it.
  if (window.IntersectionObserver) {
    var observateur = new IntersectionObserver(function (entrees) {
      entrees.forEach(function (entree) {
        var nom = entree.target.dataset.courbe;
        enVue[nom] = entree.isIntersecting;
        if (enVue[nom] && enRetard[nom]) demandeTrace();
      });
    });
    Object.keys(zones).forEach(function (nom) {
      zones[nom].dataset.courbe = nom;
      observateur.observe(zones[nom]);
    });
  }

  // Redraws, at most every periodeTrace ms and in the browser's next paint.
  function demandeTrace() {
    if (traceAttendu !== null) return;
    var attente = Math.max(0, dernierTrace + periodeTrace - performance.now());
    traceAttendu = setTimeout(function () { requestAnimationFrame(trace); }, attente);
  }

  function trace() {
    traceAttendu = null;
    dernierTrace = performance.now();
    Object.keys(graphiques).forEach(function (nom) {
      enRetard[nom] = !enVue[nom];
      if (enVue[nom]) graphiques[nom].setData(graphiques[nom].data);
    });
  }

  function choisitTige() {
    var tige = parseInt(champTige.value, 10);
    if (!(tige >= 1 && tige <= masses) || tige === donnees.phase.tige) return;
    recepteur.tige = tige - 1;
    donnees.phase.tige = tige;
    vide(phase);
    if (graphiques.phase) remplace('phase', creePhase);
    etatCourbes.textContent = 'Phase portrait of rod ' + tige + ' from the next frame on.';
  }

  var recepteur = Module.courbes = {
    nombre: 0,     // chains announced
    tige: 0,       // the phase portrait's rod, from 0
    tampon: new Float64Array(valeursParChaine * chainesMax),

    // The run's chains, at its first frame: their names as the readout gives them and their
    // wires' colours (0xRRGGBB).
    annonce: function (nombre, nombreMasses, noms, couleurs) {
      recepteur.nombre = nombre;
      masses = nombreMasses;
      periodeTrace = nombre > 4 ? 500 : 250;
      var capacite = Math.max(200, Math.floor(pointsParTrace / Math.max(1, nombre / 3)));
      donnees.chaines = [];
      donnees.phase.chaines = [];
      ecartsAbsolus = [];
      energies = historique([donnees.temps]);
      phase = historique([donnees.phase.temps]);
      energies.capacite = phase.capacite = capacite;
      vide(energies);
      vide(phase);
      for (var k = 0; k < nombre; k++) {
        var c = { nom: noms[k], couleur: couleurCss(couleurs[k]), cinetique: [], potentielle: [], totale: [], ecart: [] };
        var p = { angle: [], vitesse: [] };
        donnees.chaines.push(c);
        donnees.phase.chaines.push(p);
        ecartsAbsolus.push([]);
        energies.tableaux.push(c.cinetique, c.potentielle, c.totale, c.ecart, ecartsAbsolus[k]);
        phase.tableaux.push(p.angle, p.vitesse);
      }
      champTige.max = String(masses);
      champTige.disabled = false;
      var tige = parseInt(champTige.value, 10);
      if (!(tige >= 1 && tige <= masses)) {
        tige = masses;
        champTige.value = String(masses);
      }
      recepteur.tige = tige - 1;
      donnees.phase.tige = tige;
      caseLog.disabled = false;
      etatCourbes.textContent = '';
      remplace('energies', creeEnergies);
      remplace('ecart', creeEcart);
      remplace('phase', creePhase);
    },

    // A frame: the chains' values in tampon; tige is the rod whose angle and velocity they hold.
    image: function (nombre, tige) {
      var v = recepteur.tampon;
      var t = v[0];
      for (var k = 1; k < nombre; k++) t = Math.max(t, v[valeursParChaine * k]);
      var i = place(energies, t);
      donnees.temps[i] = t;
      var enPhase = tige + 1 === donnees.phase.tige;
      var j = enPhase ? place(phase, t) : -1;
      if (enPhase) donnees.phase.temps[j] = t;
      for (k = 0; k < nombre; k++) {
        var d = valeursParChaine * k;
        var c = donnees.chaines[k];
        var vivante = v[d] === t; // a chain that has stopped keeps the time of its stop
        c.cinetique[i] = vivante ? v[d + 1] : null;
        c.potentielle[i] = vivante ? v[d + 2] : null;
        c.totale[i] = vivante ? v[d + 3] : null;
        c.ecart[i] = vivante ? v[d + 4] : null;
        ecartsAbsolus[k][i] = vivante && v[d + 4] !== 0 ? Math.abs(v[d + 4]) : null;
        if (enPhase) {
          donnees.phase.chaines[k].angle[j] = vivante ? v[d + 5] : null;
          donnees.phase.chaines[k].vitesse[j] = vivante ? v[d + 6] : null;
        }
      }
      if (enPhase && etatCourbes.textContent) etatCourbes.textContent = '';
      demandeTrace();
    }
  };

  // The section's keys stay in it: Enter, Space or Backspace typed in its fields are not the
  // program's keys (the page's SDL listens to the whole document).
  ['keydown', 'keypress', 'keyup'].forEach(function (type) {
    section.addEventListener(type, function (evenement) { evenement.stopPropagation(); });
  });
  caseLog.addEventListener('change', function () {
    if (graphiques.ecart) remplace('ecart', creeEcart);
  });
  champTige.addEventListener('input', choisitTige);
  champTige.addEventListener('change', choisitTige);

  // The plots take the section's width: a phone's screen, a resized window.
  if (window.ResizeObserver) {
    new ResizeObserver(function () {
      var l = largeur();
      Object.keys(graphiques).forEach(function (nom) {
        var u = graphiques[nom];
        if (u.width !== l) u.setSize({ width: l, height: u.height });
      });
    }).observe(section);
  }
})();
