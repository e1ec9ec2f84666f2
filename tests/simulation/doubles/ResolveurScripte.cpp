// The scripted dense solver: a chain that is given it as its solver has every solve counted and,
// unless a script says otherwise, solved by the real resoudSys.

#include "Journal.h"
#include "Scenario.h"
#include "UtilitesMatrices.h" // resoudSys

#include <cstddef> // std::size_t
#include <cstdio>  // std::fprintf
#include <utility> // std::move

namespace scenario
{
namespace
{
long nbAppels = 0;                           // solver calls since reinitialise
long appelEnEchec = 0;                       // call that fails; 0: none
long appelEmballe = 0;                       // call that returns runaway accelerations; 0: none
std::vector<double> imposees;                // fixed accelerations; empty: solve for real
DernierAppelSolveur dernier;                 // arguments of the last call
constexpr double accelerationEmballee = 1e9; // rad/s^2: beyond any threshold after one 1 ms step
} // namespace

void reinitialise()
{
    reinitialiseAffichage();
    nbAppels = 0;
    appelEnEchec = 0;
    appelEmballe = 0;
    imposees.clear();
    dernier = DernierAppelSolveur{};
}

long appelsSolveur()
{
    return nbAppels;
}

void faitEchouerSolveur(long appel)
{
    appelEnEchec = appel;
}

void faitEmballerSolveur(long appel)
{
    appelEmballe = appel;
}

void imposeAccelerations(std::vector<double> accelerations)
{
    imposees = std::move(accelerations);
}

DernierAppelSolveur dernierAppelSolveur()
{
    return dernier;
}

namespace
{
int resous(int taille, double* matrice, double* inconnues)
{
    ++nbAppels;
    dernier = DernierAppelSolveur{taille, matrice, inconnues};
    if (nbAppels == appelEnEchec)
    {
        std::fprintf(stderr, "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas "
                             "resolu.\nAttention, le systeme n'est plus utilisable.\n");
        return -1;
    }
    if (nbAppels == appelEmballe)
    {
        for (int i = 0; i < taille; ++i)
            inconnues[i] = accelerationEmballee;
        return 0;
    }
    if (!imposees.empty())
    {
        for (int i = 0; i < taille; ++i)
            inconnues[i] =
                imposees[static_cast<std::size_t>(i) < imposees.size() ? static_cast<std::size_t>(i)
                                                                       : imposees.size() - 1];
        return 0;
    }
    return resoudSys(taille, matrice, inconnues);
}
} // namespace
} // namespace scenario

int resoudSysScripte(int taille, double* matrice, double* inconnues)
{
    return scenario::resous(taille, matrice, inconnues);
}
