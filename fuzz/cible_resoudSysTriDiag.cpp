// Fuzz target: the tridiagonal sub-system solver with any number of rows, any doubles and any
// profile codes (mostly the four meaningful ones and their neighbours, sometimes any int).
// Checked beside the sanitizers: a size that is not positive touches nothing; otherwise every
// solution entry is written, rows coded 0 get exactly 0.0, and the profile codes, every case1
// and the first row of each sub-system are left as they were.

#include "Lecteur.h"
#include "UtilitesMatrices.h" // initResolveur, resoudSysTriDiag, LigneTriDiag

#include <cmath>   // std::signbit
#include <cstdint> // std::uint8_t
#include <cstdlib> // std::abort
#include <cstring> // std::memcmp
#include <vector>  // std::vector

namespace
{
// A bit pattern no computation produces: a NaN with a payload.
double marqueNonEcrit()
{
    const std::uint64_t bits = 0x7ff4'2424'2424'2424ULL;
    double valeur;
    std::memcpy(&valeur, &bits, sizeof valeur);
    return valeur;
}

bool memesOctets(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
    Lecteur lecteur(octets, taille);
    initResolveur(lecteur.octet() % 4 == 0 ? 8.0 : 4.0, lecteur.octet() % 2 == 0 ? 0.0 : -1.0);
    const int n = lecteur.entier(-2, 48);
    const std::size_t nbLignes = static_cast<std::size_t>(n > 0 ? n : 0);
    LigneTriDiag* lignes = new LigneTriDiag[nbLignes];
    int* profils = new int[nbLignes];
    double* inconnues = new double[nbLignes];
    std::vector<LigneTriDiag> avant(nbLignes);
    std::vector<int> profilsAvant(nbLignes);
    for (std::size_t r = 0; r < nbLignes; ++r)
    {
        lignes[r] = {lecteur.reel(), lecteur.reel(), lecteur.reel(), lecteur.reel()};
        const std::uint8_t choix = lecteur.octet();
        profils[r] = choix < 240 ? static_cast<int>(choix % 6) - 1 : lecteur.entier(INT32_MIN, INT32_MAX);
        inconnues[r] = marqueNonEcrit();
        avant[r] = lignes[r];
        profilsAvant[r] = profils[r];
    }

    const int resultat = resoudSysTriDiag(n, lignes, profils, inconnues);

    if (resultat != 0 && resultat != -1)
        std::abort();
    if (n <= 0 && resultat != -1)
        std::abort();
    for (std::size_t r = 0; r < nbLignes; ++r)
    {
        if (profils[r] != profilsAvant[r] || !memesOctets(lignes[r].case1, avant[r].case1))
            std::abort();
        if (memesOctets(inconnues[r], marqueNonEcrit()))
            std::abort(); // a solution entry left unwritten
        const bool debut = r == 0 || profils[r] <= 1;
        if (debut && std::memcmp(&lignes[r], &avant[r], sizeof(LigneTriDiag)) != 0)
            std::abort(); // the first row of a sub-system (or a row outside) was modified
        if (profils[r] == 0 && (inconnues[r] != 0.0 || std::signbit(inconnues[r])))
            std::abort();
    }
    delete[] lignes;
    delete[] profils;
    delete[] inconnues;
    return 0;
}
