// fil_pendulaire.Chain: one chain set up from fil's options, stepped from Python, its state read
// as NumPy arrays that are views on the chain's own arrays.

#include "ModulePython.h"

#include "BilanFil.h"     // energiesFil, avecBilan: a chain's energy and balance as fil shows them
#include "Chaine.h"       // Chaine, prepareChaine, avancePas, lisPositions, energieDissipee, travailPivot
#include "LanceFil.h"     // parametresChainesFil: the chain as fil sets it up
#include "OptionsFil.h"   // OptionsFil, lisOptions, nomIntegrateur
#include "OptionsPython.h"

#include <pybind11/numpy.h>

#include <atomic>
#include <stdexcept>

namespace py = pybind11;

namespace
{
constexpr const char* docChaine = R"(A chain of N masses on rigid rods, set up from fil's options.

The unit chain by default; lengths=, mass_values=, joint_friction=, air_drag=
and the drive_ keywords make it a real pendulum, in m, kg and s (gravity= in
m/s^2), whose energies are fil's in J in the lab frame, with dissipated and
drive_work for its balance, and pivot, lengths and mass_values to draw it.

Chain(**options) takes fil's options as keywords, named as fil names them with
underscores for dashes (masses=2 is --masses 2), with fil's defaults, and refuses
what fil refuses: a ValueError whose text is fil's line. A value is a number, a
text, or a list of numbers (angles=[90, 45] is --angles 90,45). Angles are in
degrees from the downward vertical, as fil's --angles; the arrays that the chain
lends are the model's own: rad from the horizontal, rad/s.

    c = Chain(masses=2, integrator="rk4", angles=[120, 90])
    c.step(1000)             # 1 s at the default step of 1 ms
    print(c.time, c.angles, c.total_energy)

    k = Chain(masses=1, gravity=9.81, angles=170, drive_y=0.05, drive_omega=314.159)
    k.step(1000)             # Kapitza's pendulum stands upside down
    print(k.pivot, k.angles, k.total_energy + k.dissipated - k.drive_work)

step(n) releases the interpreter's lock: two threads stepping two chains run
side by side.

Keywords:
)";

constexpr const char* docPas = R"(Takes n steps (default 1); returns the steps done.

Fewer than n are done when the chain stops: an angular velocity passed the
threshold (status "runaway": the state is that step's, and it counts as done) or
a linear system was not solved (status "unsolved": the state is the one before).
A stopped chain is stepped again only after reset(). The interpreter's lock is
released while stepping; nothing is allocated.)";

constexpr const char* docAngles = R"(The N rod angles in rad from the horizontal, counter-clockwise.

A read-only view on the chain's own array: it follows the chain, step after step,
without a copy (copy it to keep a state). The RATTLE integrators (rattle,
rattle4) step the masses' positions, not the angles: their angles are computed
from the positions at the end of each step() call.)";

constexpr const char* docCinetique = R"(Kinetic energy (fil's 'kinetic').

fil's energies: per unit mass and squared rod length, s^-2, for the unit chain;
in J, in the lab frame (the pivot's velocity counted), for a chain of masses,
lengths, friction, drag or a drive of its own.)";

constexpr const char* docDissipee = R"(J: the energy that joint friction and air drag have taken (fil's 'dissipated').

With the drive's work, drive_work, total_energy + dissipated - drive_work stays at
its start within the integrator's error. Both count from the start (from a start=
file's row on), back to it at reset(); both are 0 for a chain without friction,
drag or a drive.)";

constexpr const char* docEtat =
    R"("running", "runaway" (an angular velocity passed the threshold) or "unsolved" (a linear system was not solved).)";

// fil's options that are not a chain's: the runs without a window, several chains, the window's,
// and the measures of chaos, which fil computes beside a run and a chain does not (refused as
// unknown keywords rather than taken and ignored).
const std::vector<std::string> exclues{"--slowdown", "--compare",      "--spread",       "--csv",
                                       "--video",    "--duration",     "--every",        "--resumable",
                                       "--show",     "--lyapunov",     "--lyapunov-every", "--lyapunov-csv",
                                       "--section",  "--section-csv"};

struct ChainePython
{
    OptionsFil options;                // as fil read them
    ParametresChaine parametres{};     // the chain's, pointing into `options`: what fil's energies read
    Chaine chaine{};                   // set up once: its arrays stay where they are
    long image = 0;                    // steps since the start, as fil counts its images
    IssuePas arret = IssuePas::Fait;   // what stopped the chain, Fait while it goes on
    std::atomic<bool> occupee{false};  // a thread is stepping it

    ChainePython() = default;
    ChainePython(const ChainePython&) = delete;
    ChainePython& operator=(const ChainePython&) = delete;
    ~ChainePython()
    {
        libereChaine(&chaine);
    }
};

// The chain of these options, as fil sets up its one chain.
std::unique_ptr<ChainePython> creeChaine(const py::kwargs& arguments)
{
    auto c = std::make_unique<ChainePython>();
    lisOptionsPython(ligneDeCommande(arguments, optionsFil(), exclues, "Chain"), &c->options);
    std::vector<double> etales;
    parametresChainesFil(c->options, nullptr, &etales, &c->parametres);
    if (prepareChaine(&c->chaine, &c->parametres) != 0)
        throw std::bad_alloc();
    return c;
}

// The steps themselves, without the interpreter's lock: no allocation, no Python object.
long avance(ChainePython* c, long nombre)
{
    long faits = 0;
    while (faits < nombre)
    {
        const IssuePas issue = avancePas(&c->chaine, c->image + 1);
        if (issue == IssuePas::Echec)
        {
            c->arret = issue;
            break;
        }
        ++c->image;
        ++faits;
        if (issue == IssuePas::Emballement)
        {
            c->arret = issue;
            break;
        }
    }
    // RATTLE's angles, read off the masses once per call (the others' are kept by their steps), so
    // that the array lent stays true.
    lisPositions(&c->chaine);
    return faits;
}

// A busy chain is one that another thread steps: its arrays change under the reader.
struct Occupation
{
    ChainePython* c;
    explicit Occupation(ChainePython* chaine) : c(chaine)
    {
        if (c->occupee.exchange(true))
            throw std::runtime_error("this chain is being stepped by another thread");
    }
    ~Occupation()
    {
        c->occupee = false;
    }
};

long pas(ChainePython* c, long nombre)
{
    if (nombre < 0)
        throw py::value_error("the number of steps must be 0 or more");
    if (c->arret != IssuePas::Fait)
        throw std::runtime_error(std::string("the chain has stopped (") + etatChaine(c->arret) +
                                 "); reset() puts it back at its start");
    Occupation occupation(c);
    py::gil_scoped_release sansVerrou;
    return avance(c, nombre);
}

void reinitialise(ChainePython* c)
{
    Occupation occupation(c);
    initMasses(&c->chaine);
    c->image = 0;
    c->arret = IssuePas::Fait;
}

// N doubles of the chain lent to NumPy, read-only, kept alive by the chain's Python object. The
// state's arrays are taken as they lie, not through lisPositions, which may write them while
// another thread steps the chain.
py::array vue(py::object soi, const double* (*tableau)(const ChainePython&))
{
    const ChainePython& c = soi.cast<const ChainePython&>();
    py::array a(py::dtype::of<double>(), {static_cast<py::ssize_t>(c.chaine.nMasses)},
                {static_cast<py::ssize_t>(sizeof(double))}, tableau(c), soi);
    py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return a;
}

// fil's energies of the chain: the unit chain's per unit mass and squared rod length, a real one's
// in the lab frame, in J.
Energies energies(const ChainePython& c)
{
    return energiesFil(&c.chaine, &c.parametres);
}

// D and W as fil's readout and CSV count them: on from those of a --start row, and none for a
// chain without friction, drag or a drive.
double dissipee(const ChainePython& c)
{
    return avecBilan(&c.parametres) ? energieDissipee(&c.chaine) : 0.0;
}

double travail(const ChainePython& c)
{
    return avecBilan(&c.parametres) ? travailPivot(&c.chaine) : 0.0;
}

py::tuple pivot(const ChainePython& c)
{
    double x = 0.0, y = 0.0;
    positionPivot(&c.chaine, &x, &y);
    return py::make_tuple(x, y);
}

const double* etatAngles(const ChainePython& c)
{
    return c.chaine.positions;
}

const double* etatVitesses(const ChainePython& c)
{
    return c.chaine.vitesses;
}

const double* longueurs(const ChainePython& c)
{
    return lisLongueurs(&c.chaine);
}

const double* valeursMasses(const ChainePython& c)
{
    return lisValeursMasses(&c.chaine);
}

std::string represente(const ChainePython& c)
{
    return "<fil_pendulaire.Chain: " + std::to_string(c.chaine.nMasses) + " masses, " +
           nomIntegrateur(c.options.integrateur) + ", t = " + py::str(py::float_(tempsSimule(&c.chaine))).cast<std::string>() +
           " s, " + etatChaine(c.arret) + ">";
}
} // namespace

const char* etatChaine(IssuePas arret)
{
    switch (arret)
    {
    case IssuePas::Echec:
        return "unsolved";
    case IssuePas::Emballement:
        return "runaway";
    case IssuePas::Fait:
        break;
    }
    return "running";
}

void lisOptionsPython(const std::vector<std::string>& arguments, OptionsFil* options)
{
    litCommande("fil", arguments, options, lisOptions);
}

void declareChaine(py::module_& m)
{
    static const std::string doc = std::string(docChaine) + decritMotsCles(optionsFil(), exclues);
    py::class_<ChainePython>(m, "Chain", doc.c_str())
        .def(py::init(&creeChaine))
        .def("step", &pas, py::arg("n") = 1, docPas)
        .def("reset", &reinitialise, "Puts the chain back at its start, at time 0, going on again.")
        .def_property_readonly("angles", [](py::object soi) { return vue(soi, etatAngles); }, docAngles)
        .def_property_readonly("velocities", [](py::object soi) { return vue(soi, etatVitesses); },
                               "The N angular velocities in rad/s: a read-only view on the chain's own array.")
        .def_property_readonly("lengths", [](py::object soi) { return vue(soi, longueurs); },
                               "The N rod lengths in m (ones for the unit chain): a read-only view.")
        .def_property_readonly("mass_values", [](py::object soi) { return vue(soi, valeursMasses); },
                               "The N masses in kg (ones for the unit chain): a read-only view.")
        .def_property_readonly("pivot", &pivot,
                               "(x, y) in m: where the pivot is now, (0, 0) at rest or without a drive.")
        .def_property_readonly("kinetic_energy", [](const ChainePython& c) { return energies(c).cinetique; },
                               docCinetique)
        .def_property_readonly("potential_energy", [](const ChainePython& c) { return energies(c).potentielle; },
                               "Potential energy, zero with every rod horizontal and the pivot at rest "
                               "(fil's 'potential').")
        .def_property_readonly("total_energy", [](const ChainePython& c) { return energies(c).totale; },
                               "Kinetic plus potential energy (fil's 'total').")
        .def_property_readonly("dissipated", &dissipee, docDissipee)
        .def_property_readonly("drive_work", &travail,
                               "J: the work the pivot's drive has done on the chain (fil's 'drive_work'); 0 without.")
        .def_property_readonly("time", [](const ChainePython& c) { return tempsSimule(&c.chaine); },
                               "Simulated time in s: the steps done times the step, as fil's CSV counts it.")
        .def_property_readonly("steps", [](const ChainePython& c) { return c.image; },
                               "Steps done since the start (or the last reset).")
        .def_property_readonly("status", [](const ChainePython& c) { return etatChaine(c.arret); }, docEtat)
        .def_property_readonly("masses", [](const ChainePython& c) { return c.chaine.nMasses; }, "N.")
        .def_property_readonly("integrator", [](const ChainePython& c) { return nomIntegrateur(c.options.integrateur); },
                               "The integrator's name, as fil's --integrator spells it.")
        .def_property_readonly("time_step", [](const ChainePython& c) { return c.options.intervalleTemps; },
                               "The time step in s (the keyword step=, or fil's choice).")
        .def_property_readonly("threshold", [](const ChainePython& c) { return c.options.seuilVitesse; },
                               "The runaway threshold in rad/s (given, or fil's choice).")
        .def_property_readonly("gravity", [](const ChainePython& c) { return c.options.gravite; },
                               "Gravity over the rod length, s^-2 (for a real chain: gravity, m/s^2).")
        .def("__repr__", &represente);
}
