// The compiled part of the Python package fil_pendulaire: the chain, whole runs and flip-time maps,
// each made from the programs' own options, tables and loops (ModulePython.h).

#include "ModulePython.h"

#include "Integrateurs.h" // integrateursDecrits: the integrators' names
#include "OptionsPython.h"

#include <pybind11/stl.h>

#ifndef FIL_VERSION
#define FIL_VERSION "1.0.0"
#endif

namespace py = pybind11;

PYBIND11_MODULE(_noyau, m)
{
    m.doc() = "fil's chain, runs and maps (the compiled part of fil_pendulaire).";
    declareChaine(m);
    declareRuns(m);
    declareCarte(m);
    std::vector<std::string> integrateurs;
    for (int i = 0; i < nombreIntegrateurs; ++i)
        integrateurs.push_back(integrateursDecrits[i].nom);
    m.attr("integrators") = integrateurs;
    m.attr("__version__") = FIL_VERSION;
    // The keywords, as the programs' tables give them: option name, value, role, accepted, default.
    const auto table = [](const std::vector<OptionAide>& options) {
        py::dict d;
        for (const OptionAide& o : options)
            if (!o.valeur.empty())
                d[py::str(motCle(o.nom))] = py::make_tuple(o.nom, o.valeur, o.role, o.acceptees, o.defaut);
        return d;
    };
    m.attr("fil_options") = table(optionsFil());
    m.attr("map_options") = table(optionsCarte());
}
