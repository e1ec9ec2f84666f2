// fil_pendulaire.run, compare and spread: a whole run as fil --csv makes it, from the same options
// through the same steps and rows (recueilleRun), into NumPy arrays instead of a file.

#include "ModulePython.h"

#include "EcritureCsv.h" // LigneChaineCsv: a row's part of one chain
#include "LanceFil.h"    // parametresChainesFil
#include "OptionsPython.h"
#include "SansFenetre.h" // recueilleRun, ParametresSansFenetre, the statuses

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>  // std::llround
#include <limits> // quiet_NaN
#include <mutex>  // one run at a time: the runs without a window keep their chains in one place

namespace py = pybind11;

namespace
{
// fil's options that a run from Python does not take as keywords: its outputs, the window's, the
// two that compare() and spread() take as their arguments, and the measures of chaos, whose results
// a run's arrays do not hold (refused as unknown keywords rather than taken and ignored).
const std::vector<std::string> exclues{"--slowdown",   "--csv",          "--video",   "--resumable",
                                       "--show",       "--compare",      "--spread",  "--lyapunov",
                                       "--lyapunov-every", "--lyapunov-csv", "--section", "--section-csv"};

std::mutex verrouRuns; // SansFenetre.cpp's chains serve one run at a time

constexpr const char* docRun = R"(A whole run without a window, as fil --csv writes it: the same numbers, bit for bit.

run(**options) takes fil's options as keywords, as Chain does, and duration=
(s, default 10) and every= (steps between two rows, default 1) as fil --csv
takes them. It returns a Run whose arrays hold the CSV's columns: one row at the
start, one every `every` steps, and always the state the run ends in.

    r = run(masses=2, integrator="rk4", duration=5)
    r.time, r.angles[:, 1], r.total

The interpreter's lock is released while the chain runs.

Keywords:
)";

constexpr const char* docCompare = R"(One chain per integrator, all from the same start: fil --compare.

compare(["four-stage", "rk4", "rattle"], masses=2, duration=10) returns one Run
per integrator, in the list's order, as fil --csv --compare writes them. A chain
that stops alone reads NaN from then on, as fil's CSV has it; its status is
"stopped". The keywords are run()'s.)";

constexpr const char* docSpread = R"(count chains whose starts differ by `degrees` in the last rod's angle: fil --spread.

spread(5, 0.001, masses=2) returns five Runs, chain k starting with its last
angle k * degrees past the one the options give, as fil --csv --spread writes
them. The keywords are run()'s.)";

constexpr const char* docClasseRun = R"(A run's rows: fil --csv's columns as arrays.

time (R,), angles and velocities (R, N), kinetic, potential, total,
relative_change, dissipated and drive_work (R,), in fil's units (s, rad from the
horizontal, rad/s; energies per unit mass and squared rod length in s^-2 for the
unit chain, in J in the lab frame for a chain of masses, lengths, friction, drag
or a drive of its own). With friction, drag or a drive, dissipated (D) and
drive_work (W) are fil's two columns of those names and total + D - W is the
quantity that holds; without, fil writes no such columns and they are zeros,
which is what they are. status: "done", "runaway", "unsolved" (one chain), or
"stopped" (a chain of compare() or spread() that stopped before the others; its
rows read NaN from then on).)";

// One chain's columns, written row after row, with the interpreter's lock released.
struct Colonnes
{
    double* angles;
    double* vitesses;
    double* cinetique;
    double* potentielle;
    double* totale;
    double* ecart;
    double* dissipee;
    double* travail;
};

struct Recueil
{
    double* temps;
    Colonnes chaines[chainesMax];
    int masses;
    long lignes;   // rows written
    long capacite; // rows the arrays hold
};

int recueille(void* contexte, double temps, const LigneChaineCsv* lignes, int nombre)
{
    Recueil* r = static_cast<Recueil*>(contexte);
    if (r->lignes == r->capacite)
        return -1;
    const long i = r->lignes++;
    const std::size_t n = static_cast<std::size_t>(r->masses);
    const std::size_t debut = static_cast<std::size_t>(i) * n;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    r->temps[i] = temps;
    for (int k = 0; k < nombre; ++k)
    {
        const LigneChaineCsv& l = lignes[k];
        const Colonnes& c = r->chaines[k];
        for (std::size_t j = 0; j < n; ++j)
        {
            c.angles[debut + j] = l.arretee ? nan : l.angles[j];
            c.vitesses[debut + j] = l.arretee ? nan : l.vitesses[j];
        }
        c.cinetique[i] = l.arretee ? nan : l.cinetique;
        c.potentielle[i] = l.arretee ? nan : l.potentielle;
        c.totale[i] = l.arretee ? nan : l.totale;
        c.ecart[i] = l.arretee ? nan : l.ecartRelatif;
        // Without friction, drag or a drive these are the zeros of a chain that loses and gains none.
        c.dissipee[i] = l.arretee ? nan : l.dissipee;
        c.travail[i] = l.arretee ? nan : l.travailEntrainement;
    }
    return 0;
}

struct RunPython
{
    py::array temps, angles, vitesses, cinetique, potentielle, totale, ecart, dissipee, travail;
    std::string integrateur;
    std::string etat;
};

// The rows a run can write: the start, one every `every` steps, and the state it ends in.
long lignesMax(const OptionsFil& o)
{
    const long pas = std::llround(o.duree / o.intervalleTemps);
    return pas / o.intervalleLignes + 2;
}

py::array_t<double> tableau(long lignes, int colonnes, double** donnees)
{
    py::array_t<double> a = colonnes > 0 ? py::array_t<double>({lignes, static_cast<long>(colonnes)})
                                         : py::array_t<double>(lignes);
    *donnees = a.mutable_data();
    return a;
}

RunPython prepareColonnes(long lignes, int masses, Colonnes* c)
{
    RunPython r;
    r.angles = tableau(lignes, masses, &c->angles);
    r.vitesses = tableau(lignes, masses, &c->vitesses);
    r.cinetique = tableau(lignes, 0, &c->cinetique);
    r.potentielle = tableau(lignes, 0, &c->potentielle);
    r.totale = tableau(lignes, 0, &c->totale);
    r.ecart = tableau(lignes, 0, &c->ecart);
    r.dissipee = tableau(lignes, 0, &c->dissipee);
    r.travail = tableau(lignes, 0, &c->travail);
    return r;
}

py::array premieres(const py::array& a, long lignes)
{
    return a[py::slice(0, lignes, 1)];
}

// A chain of several stopped when its last row reads NaN.
std::string etatDe(const RunPython& r, long lignes, int statut, int nombre)
{
    if (nombre > 1)
    {
        const double derniere = r.totale.cast<py::array_t<double>>().at(lignes - 1);
        return std::isnan(derniere) ? "stopped" : "done";
    }
    return statut == statutNonResolu ? "unsolved" : (statut == statutEmballement ? "runaway" : "done");
}

// fil --csv's run of these arguments, in Runs.
std::vector<RunPython> executeRun(std::vector<std::string> arguments)
{
    // fil takes --duration and --every only for a run without a window: this is one.
    arguments.push_back("--csv=-");
    OptionsFil o;
    lisOptionsPython(arguments, &o);
    std::vector<ParametresChaine> chaines(static_cast<std::size_t>(o.nombreChaines));
    std::vector<double> etales;
    parametresChainesFil(o, nullptr, &etales, chaines.data());
    const char* noms[chainesMax];
    Recueil recueil{};
    recueil.masses = o.masses;
    recueil.capacite = lignesMax(o);
    py::array_t<double> temps = tableau(recueil.capacite, 0, &recueil.temps);
    std::vector<RunPython> runs;
    for (int k = 0; k < o.nombreChaines; ++k)
    {
        runs.push_back(prepareColonnes(recueil.capacite, o.masses, &recueil.chaines[k]));
        noms[k] = nomIntegrateur(chaines[static_cast<std::size_t>(k)].integrateur);
        runs.back().integrateur = noms[k];
    }
    const RecueilLignes r{recueille, &recueil};
    ParametresSansFenetre p{chaines.data(), o.nombreChaines, noms, o.ralenti, o.duree, o.intervalleLignes, "-",
                            nullptr,        nullptr};
    p.recueil = &r;
    int statut = 0;
    {
        py::gil_scoped_release sansVerrou;
        std::lock_guard<std::mutex> garde(verrouRuns);
        statut = recueilleRun(p);
    }
    if (statut == statutSortie)
        throw std::bad_alloc();
    for (RunPython& run : runs)
    {
        run.temps = premieres(temps, recueil.lignes);
        for (py::array* a : {&run.angles, &run.vitesses, &run.cinetique, &run.potentielle, &run.totale, &run.ecart,
                             &run.dissipee, &run.travail})
            *a = premieres(*a, recueil.lignes);
        run.etat = etatDe(run, recueil.lignes, statut, o.nombreChaines);
    }
    return runs;
}

std::string represente(const RunPython& r)
{
    return "<fil_pendulaire.Run: " + r.integrateur + ", " + std::to_string(r.temps.shape(0)) + " rows, " + r.etat +
           ">";
}
} // namespace

void declareRuns(py::module_& m)
{
    py::class_<RunPython>(m, "Run", docClasseRun)
        .def_readonly("time", &RunPython::temps, "s, the CSV's t")
        .def_readonly("angles", &RunPython::angles, "rad from the horizontal, one column per rod (theta_1 .. theta_N)")
        .def_readonly("velocities", &RunPython::vitesses, "rad/s (omega_1 .. omega_N)")
        .def_readonly("kinetic", &RunPython::cinetique, "s^-2")
        .def_readonly("potential", &RunPython::potentielle, "s^-2")
        .def_readonly("total", &RunPython::totale, "s^-2")
        .def_readonly("relative_change", &RunPython::ecart,
                      "the change of the total (of total + dissipated - drive_work with friction, drag or a drive) "
                      "since the start, over the potential energy the chain gives up from horizontal to hanging")
        .def_readonly("dissipated", &RunPython::dissipee,
                      "J: the energy that joint friction and air drag have taken since the start (fil's 'dissipated'); "
                      "zeros without them")
        .def_readonly("drive_work", &RunPython::travail,
                      "J: the work that the pivot's drive has done on the chain since the start (fil's 'drive_work'); "
                      "zeros without a drive")
        .def_readonly("integrator", &RunPython::integrateur, "the chain's integrator, as fil names it")
        .def_readonly("status", &RunPython::etat, "done, runaway, unsolved, or stopped")
        .def("__repr__", &represente);
    static const std::string doc = std::string(docRun) + decritMotsCles(optionsFil(), exclues);
    m.def(
        "run", [](py::kwargs k) { return executeRun(ligneDeCommande(k, optionsFil(), exclues, "run")).front(); },
        doc.c_str());
    m.def(
        "compare",
        [](const std::vector<std::string>& integrateurs, py::kwargs k) {
            std::vector<std::string> a = ligneDeCommande(k, optionsFil(), exclues, "compare");
            std::string liste;
            for (const std::string& i : integrateurs)
                liste += (liste.empty() ? "" : ",") + i;
            a.push_back("--compare=" + liste);
            return executeRun(a);
        },
        py::arg("integrators"), docCompare);
    m.def(
        "spread",
        [](int nombre, double degres, py::kwargs k) {
            std::vector<std::string> a = ligneDeCommande(k, optionsFil(), exclues, "spread");
            a.push_back("--spread=" + std::to_string(nombre) + "," + py::str(py::float_(degres)).cast<std::string>());
            return executeRun(a);
        },
        py::arg("count"), py::arg("degrees"), docSpread);
}
