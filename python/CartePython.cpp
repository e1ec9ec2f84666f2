// fil_pendulaire.flip_map: fil_carte's flip-time map, from the same options through the same tiles
// and workers (CarteRepartition.h), into a NumPy array instead of a file.

#include "ModulePython.h"

#include "CarteOptions.h"     // lisOptionsCarte, parametresCarte
#include "CarteRepartition.h" // calculeTuiles, TravailCarte
#include "OptionsPython.h"

#include <pybind11/numpy.h>

#include <mutex>
#include <thread> // std::thread::hardware_concurrency

namespace py = pybind11;

namespace
{
// fil_carte's options of its files and of --pixel, which a map in memory has no use for.
const std::vector<std::string> exclues{"--npy", "--png", "--overwrite", "--pixel"};

constexpr const char* docCarte = R"(The flip-time map of fil_carte, as an array: the same numbers, bit for bit.

flip_map(**options) takes fil_carte's options as keywords (size=64 or
size="64x32", rods=[1, 2], x_range=[-180, 180], y_range=..., duration=,
threads=, mode=, and fil's chain options: masses=, integrator=, ...), with
fil_carte's defaults (the double pendulum, rk4, 256 x 256, 10 s), and refuses what
fil_carte refuses (a ValueError with its line). It returns an array of shape
(height, width), row 0 at the bottom (y_range's minimum), as fil_carte's .npy:
m[j, i] is the flip time in s of the start with rod I at the angle of column i and
rod J at that of row j; +inf when no rod flipped within the duration, NaN when
the run stopped before a flip.

The map is computed on `threads` threads (default: one per core) with the
interpreter's lock released; Ctrl+C stops it.

Keywords:
)";

std::mutex verrouCartes; // the local sharing of tiles serves one map at a time

// The map being computed, for the workers' hand-over, and a signal that came meanwhile.
const ParametresCarte* parametresEnCours = nullptr;
double* carteEnCours = nullptr;
bool interrompue = false;
PyObject* exception[3] = {nullptr, nullptr, nullptr};

int tuileFinie(int indice, const double* valeurs, int)
{
    if (interrompue)
        return -1;
    placeTuile(parametresEnCours, indice, valeurs, carteEnCours);
    return 0;
}

// Four times a second, on the calling thread: Ctrl+C stops the workers at their next tile.
void patiente()
{
    py::gil_scoped_acquire verrou;
    if (!interrompue && PyErr_CheckSignals() != 0)
    {
        interrompue = true;
        PyErr_Fetch(&exception[0], &exception[1], &exception[2]);
    }
}

int filsDe(const OptionsCarte& o)
{
    const unsigned coeurs = std::thread::hardware_concurrency();
    return o.fils > 0 ? o.fils : (coeurs > 0 ? static_cast<int>(coeurs) : 1);
}

py::array_t<double> calculeCarte(const py::kwargs& arguments)
{
    const std::vector<std::string> ligne = ligneDeCommande(arguments, optionsCarte(), exclues, "flip_map");
    OptionsCarte o;
    litCommande("fil_carte", ligne, &o, lisOptionsCarte);
    const ParametresCarte p = parametresCarte(&o);
    py::array_t<double> carte({p.hauteur, p.largeur});
    std::vector<unsigned char> faites(static_cast<std::size_t>(nombreTuiles(&p)), 0);
    const TravailCarte travail{&p, filsDe(o), faites.data(), tuileFinie, patiente};
    int calcul = 0;
    {
        py::gil_scoped_release sansVerrou;
        std::lock_guard<std::mutex> garde(verrouCartes);
        parametresEnCours = &p;
        carteEnCours = carte.mutable_data();
        interrompue = false;
        calcul = calculeTuiles(&travail);
    }
    if (interrompue)
    {
        PyErr_Restore(exception[0], exception[1], exception[2]);
        throw py::error_already_set();
    }
    if (calcul != 0)
        throw std::bad_alloc();
    return carte;
}
} // namespace

void declareCarte(py::module_& m)
{
    static const std::string doc = std::string(docCarte) + decritMotsCles(optionsCarte(), exclues);
    m.def("flip_map", &calculeCarte, doc.c_str());
}
