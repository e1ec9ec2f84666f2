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
  var phaseDegres = [];   // per chain the phase portrait as drawn: {angle: [° from the downward
                          // vertical, as the form gives it], vitesse: [°/s]}
  var degre = Math.PI / 180;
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

  // A legend's value: the point under the cursor or, with no cursor (a phone has none), the
  // newest one, so that the legend never reads empty; 6 digits, a power of ten far from 1.
  function nombreAffiche(u, v, serie) {
    if (v == null && u.cursor.idx == null && serie != null) {
      var d = u.data[serie];
      v = Array.isArray(d) ? d[d.length - 1] : null;
    }
    if (v == null) return '—';
    if (v !== 0 && (Math.abs(v) < 1e-3 || Math.abs(v) >= 1e6)) return v.toExponential(5).replace('e+', 'e');
    return Number(v.toPrecision(6)).toString();
  }

  // Axis labels in one format per axis: plain decimals, as many as the step between two labels
  // needs, or, when the labels' size is far from 1, one power of ten for the whole
  // axis (the largest label's) and mantissas with the digits the step needs ("-4.0e7",
  // "0.5e-14" beside "1.0e-14").
  function graduations(u, valeurs, axe, espace, pas) {
    var grandeur = valeurs.reduce(function (m, v) { return v == null ? m : Math.max(m, Math.abs(v)); }, 0);
    var exposantPas = pas > 0 ? Math.floor(Math.log10(pas) + 1e-9) : 0;
    var scientifique = grandeur >= 1e5 || (grandeur > 0 && grandeur < 1e-3);
    var exposant = grandeur > 0 ? Math.floor(Math.log10(grandeur) + 1e-9) : 0;
    var chiffres = Math.min(Math.max(exposant - exposantPas, 0), 12);
    return valeurs.map(function (v) {
      if (v == null) return '';
      if (v === 0) return '0';
      if (!scientifique) return v.toFixed(Math.min(Math.max(0, -exposantPas), 12));
      return (v / Math.pow(10, exposant)).toFixed(chiffres) + 'e' + exposant;
    });
  }

  // An axis as wide as its longest label and its title: a long label never runs into the title.
  function largeurAxe(u, valeurs) {
    var plusLong = (valeurs || []).reduce(function (m, v) { return Math.max(m, String(v).length); }, 0);
    return Math.max(40, Math.ceil(plusLong * 7.2) + 30);
  }

  // Every plot's scales: the data's range a little wider, and never narrower than 1e-9 of the
  // values' size, so that a constant series or one that moves by a few ulps (a rod at rest: its
  // angle spans 1e-16) gets a range that its ticks can divide; uPlot given a range below the
  // doubles' resolution searches its ticks for seconds. No data, or only infinities and NaN,
  // give [-1, 1]; the bounds stay within 1e300, so that no step between ticks overflows.
  var bornesMax = 1e300;
  function etendue(u, min, max) {
    if (typeof min !== 'number' || typeof max !== 'number' || !isFinite(min) || !isFinite(max)) return [-1, 1];
    min = Math.max(min, -bornesMax);
    max = Math.min(max, bornesMax);
    var grandeur = Math.max(Math.abs(min), Math.abs(max));
    if (grandeur < 1e-290) return [-1, 1]; // zero, or too near it for a scale to divide
    var marge = Math.max((max - min) * 0.05, grandeur * 1e-9);
    // Out to whole steps of 1, 2 or 5 times a power of ten, about a quarter of the width: an axis
    // has a few labels, two at least, whatever the data.
    var pas = pasRond((max - min + 2 * marge) / 4);
    return [Math.max(Math.floor((min - marge) / pas) * pas, -bornesMax), Math.min(Math.ceil((max + marge) / pas) * pas, bornesMax)];
  }

  // The step of pasGraduations nearest above x.
  function pasRond(x) {
    var puissance = Math.pow(10, Math.floor(Math.log10(x)));
    var m = x / puissance;
    return (m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10) * puissance;
  }

  // The ticks of a linear axis: the multiples of the step that uPlot chose (from pasGraduations)
  // within the range, each computed from its index rather than summed up (uPlot sums and rounds
  // to its own steps' decimals only, and loops for ever on a step it does not know).
  function repartition(u, axe, min, max, pas) {
    var ticks = [];
    if (!(pas > 0) || !isFinite(min) || !isFinite(max)) return ticks;
    var premier = Math.ceil(min / pas);
    var dernier = Math.floor(max / pas);
    for (var k = premier; k <= dernier && ticks.length < 100; k++) ticks.push(k * pas === 0 ? 0 : k * pas);
    return ticks;
  }

  // The time axis: the run so far, from its first frame to its newest (one frame: one second).
  function etendueTemps(u, min, max) {
    if (typeof min !== 'number' || typeof max !== 'number' || !isFinite(min) || !isFinite(max)) return [0, 1];
    return max > min ? [min, max] : [min, min + 1];
  }

  // A logarithmic scale's range: whole decades around the data, at least one.
  function etendueLog(u, min, max) {
    if (typeof min !== 'number' || typeof max !== 'number' || !(min > 0) || !isFinite(max)) return [1e-16, 1];
    var bas = Math.floor(Math.log10(Math.max(min, 1e-300)));
    var haut = Math.ceil(Math.log10(Math.min(max, bornesMax)));
    return [Math.pow(10, bas), Math.pow(10, Math.max(haut, bas + 1))];
  }

  // Steps between ticks from 1e-300 to 1e300 (1, 2 and 5 of each decade): uPlot's own stop at
  // 1e16, and a range wider than that would be split into more ticks than a plot can hold.
  var pasGraduations = [];
  for (var decade = -300; decade <= 300; decade++)
    [1, 2, 5].forEach(function (m) { pasGraduations.push(Number(m + 'e' + decade)); });

  // A horizontal axis's least space between two ticks: its longest label and a gap, so that
  // labels of many digits (an angle of 30 degrees moving by 1e-9) do not run into each other.
  function espaceHorizontal(u, indice, min, max) {
    if (!isFinite(min) || !isFinite(max) || !(max > min)) return 50;
    var etiquettes = graduations(u, [min, max, (min + max) / 2], indice, 0, pasRond((max - min) / 4));
    return Math.max(50, Math.max.apply(null, etiquettes.map(function (e) { return e.length; })) * 7.5 + 16);
  }

  function axe(titre, reglages) {
    var a = { label: titre, values: graduations, incrs: pasGraduations, splits: repartition, size: largeurAxe };
    Object.keys(reglages || {}).forEach(function (cle) { a[cle] = reglages[cle]; });
    return a;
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
      scales: { x: { time: false, range: etendueTemps }, y: { range: etendue } },
      axes: [axe('simulated time (s)', { size: 50, space: espaceHorizontal }), axe(une ? 'energy (s⁻²)' : 'total energy (s⁻²)', { space: 20 })],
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
      scales: { x: { time: false, range: etendueTemps }, y: log ? { distr: 3, log: 10, range: etendueLog } : { range: etendue } },
      axes: [axe('simulated time (s)', { size: 50, space: espaceHorizontal }),
             log ? { label: '|ΔE| / Eg', size: 70 } : axe('ΔE / Eg', { space: 20 })],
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
      tableaux.push([phaseDegres[k].angle, phaseDegres[k].vitesse]);
    });
    var u = new uPlot({
      mode: 2, width: largeur(), height: 220,
      scales: { x: { time: false, range: etendue }, y: { range: etendue } },
      cursor: { show: false },
      legend: { live: false, show: donnees.chaines.length > 1 },
      axes: [axe('angle from the vertical (°)', { size: 50, space: espaceHorizontal }), axe('angular velocity (°/s)')],
      series: series
    }, tableaux, zones.phase);
    decritCanevas(u, 'Phase portrait of rod ' + donnees.phase.tige + ': its angle from the downward vertical in ' +
                     'degrees against its angular velocity in degrees per second');
    return u;
  }

  function remplace(nom, cree) {
    if (graphiques[nom]) graphiques[nom].destroy();
    graphiques[nom] = cree();
    enRetard[nom] = false;
    tempsDessine[nom] = undefined;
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

  // A plot over time changes on screen once its newest point is a pixel further along the time
  // axis than at its last drawing: late in a long run, a redraw's new points fit in the last
  // pixel, and the drawing waits for the next one. (The phase portrait moves with every point; a
  // new start, earlier in time, is drawn at once.)
  var tempsDessine = {}; // per plot over time, the newest point's time at its last drawing
  function changeALEcran(nom, u) {
    var temps = donnees.temps;
    var n = temps.length;
    if (nom === 'phase' || n < 2 || tempsDessine[nom] === undefined || temps[n - 1] < tempsDessine[nom]) return true;
    var parPixel = (temps[n - 1] - temps[0]) / Math.max(1, u.bbox.width / (window.devicePixelRatio || 1));
    return temps[n - 1] - tempsDessine[nom] >= parPixel;
  }

  function trace() {
    traceAttendu = null;
    dernierTrace = performance.now();
    Object.keys(graphiques).forEach(function (nom) {
      enRetard[nom] = !enVue[nom];
      var u = graphiques[nom];
      if (!enVue[nom] || !changeALEcran(nom, u)) return;
      tempsDessine[nom] = donnees.temps[donnees.temps.length - 1];
      u.setData(u.data);
      // Without a cursor on it the legend shows each series' newest value (nombreAffiche).
      if (u.cursor.idx == null && u.legend && u.legend.live !== false) u.setLegend({ idx: null });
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
      phaseDegres = [];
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
        phaseDegres.push({ angle: [], vitesse: [] });
        phase.tableaux.push(p.angle, p.vitesse, phaseDegres[k].angle, phaseDegres[k].vitesse);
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
      boutonDonnees.disabled = false;
      boutonImages.disabled = false;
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
          phaseDegres[k].angle[j] = vivante ? v[d + 5] / degre + 90 : null;
          phaseDegres[k].vitesse[j] = vivante ? v[d + 6] / degre : null;
        }
      }
      if (enPhase && etatCourbes.textContent) etatCourbes.textContent = '';
      demandeTrace();
    }
  };

  // The plots' data as one CSV: the time, then each chain's energies, change and its rod's phase
  // (in the program's own units: rad, rad/s), the numbers in their shortest exact form. The phase
  // portrait's points are a subset of the frames: they join on the time.
  function donneesEnCsv() {
    var colonnes = ['t_s'];
    donnees.chaines.forEach(function (c) {
      ['kinetic', 'potential', 'total', 'relative_change'].forEach(function (n) { colonnes.push(c.nom + '_' + n); });
      colonnes.push(c.nom + '_theta_' + donnees.phase.tige + '_rad', c.nom + '_omega_' + donnees.phase.tige + '_rad_s');
    });
    var phaseA = {};
    donnees.phase.temps.forEach(function (t, j) { phaseA[t] = j; });
    var texte = colonnes.join(',') + '\n';
    var champ = function (v) { return v == null ? '' : String(v); };
    donnees.temps.forEach(function (t, i) {
      var ligne = [String(t)];
      var j = phaseA[t];
      donnees.chaines.forEach(function (c, k) {
        ligne.push(champ(c.cinetique[i]), champ(c.potentielle[i]), champ(c.totale[i]), champ(c.ecart[i]));
        var p = donnees.phase.chaines[k];
        ligne.push(j === undefined ? '' : champ(p.angle[j]), j === undefined ? '' : champ(p.vitesse[j]));
      });
      texte += ligne.join(',') + '\n';
    });
    return texte;
  }

  function offre(nom, contenu) {
    window.fil.offreLien(nom, contenu, document.getElementById('fichiers-courbes')).firstChild.click();
  }

  var boutonDonnees = document.getElementById('telecharge-donnees');
  var boutonImages = document.getElementById('telecharge-images');
  boutonDonnees.addEventListener('click', function () {
    offre('fil_plots.csv', new Blob([donneesEnCsv()], { type: 'text/csv' }));
  });
  // Each plot as drawn, redrawn first with the newest points.
  boutonImages.addEventListener('click', function () {
    Object.keys(graphiques).forEach(function (nom) {
      var u = graphiques[nom];
      u.setData(u.data);
      u.ctx.canvas.toBlob(function (png) { offre('fil_plot_' + nom + '.png', png); }, 'image/png');
    });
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
