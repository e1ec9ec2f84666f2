// A double pendulum on the installed model: two unit masses on unit rods released at rest from
// the horizontal, stepped for ten seconds by the four-stage scheme of the fil_rk4_* programs, its
// time and energies (kinetic, potential, total: per unit mass and squared rod length, in s^-2)
// printed as CSV once per simulated second. The numbers are fil's, bit for bit: the columns t,
// kinetic, potential and total of
//     fil --masses 2 --integrator four-stage --step 0.001 --gravity 98.1 --duration 10 \
//         --every 1000 --csv -

#include "Chaine.h" // Chaine, ParametresChaine, prepareChaine, avancePas, calculeEnergies

#include <charconv> // std::to_chars: the shortest text that reads back as the same double
#include <cstdio>   // std::fputs, std::fprintf

namespace
{
constexpr int masses = 2;
constexpr double pas = 0.001;               // s
constexpr double gravite = 98.1;            // s^-2: 9.81 m/s^2 over rods of 10 cm
constexpr double seuil = 628.3185307179587; // rad/s (200 pi): an angular velocity past it is a runaway
constexpr long pasParLigne = 1000;          // one line per simulated second
constexpr long lignes = 10;

// The time and the energies of the chain's state, as one CSV line.
void ecrisLigne(const Chaine* chaine)
{
    const Energies e = calculeEnergies(nombreMasses(chaine), gravite, lisPositions(chaine), lisVitesses(chaine));
    const double valeurs[] = {tempsSimule(chaine), e.cinetique, e.potentielle, e.totale};
    char texte[4 * 32];
    char* fin = texte;
    for (double v : valeurs)
    {
        fin = std::to_chars(fin, texte + sizeof texte - 2, v).ptr;
        *fin++ = ',';
    }
    fin[-1] = '\n';
    *fin = '\0';
    std::fputs(texte, stdout);
}
} // namespace

int main()
{
    ParametresChaine parametres{}; // the start (null: every angle and velocity 0), dense accelerations, fil's arithmetic
    parametres.masses = masses;
    parametres.integrateur = Integrateur::QuatreEtapes;
    parametres.intervalleTemps = pas;
    parametres.seuilVitesse = seuil;
    parametres.gravite = gravite;

    Chaine chaine{}; // zero-initialised: not set up
    if (prepareChaine(&chaine, &parametres) != 0)
        return 1;
    std::fputs("t,kinetic,potential,total\n", stdout);
    ecrisLigne(&chaine);
    long image = 0; // steps since the start: the chain's messages name them
    for (long ligne = 1; ligne <= lignes; ++ligne)
    {
        for (long k = 0; k < pasParLigne; ++k)
            if (avancePas(&chaine, ++image) != IssuePas::Fait)
            {
                std::fprintf(stderr, "pendule_double: the chain stopped at step %ld\n", image);
                libereChaine(&chaine);
                return 1;
            }
        ecrisLigne(&chaine);
    }
    libereChaine(&chaine);
    return 0;
}
