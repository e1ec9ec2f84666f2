// Fuzz target: the dense solver on any augmented system of the sizes the programs use (and the
// sizes between them), with any doubles: NaN, infinities, subnormals, huge and tiny values.
// The matrix and the solution are heap blocks of exactly their size, so that AddressSanitizer
// sees any access past them. A failed solve must leave the solution as it was.

#include "Lecteur.h"
#include "UtilitesMatrices.h" // initResolveur, resoudSys

#include <cstdint> // std::uint8_t
#include <cstdlib> // std::abort

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
    Lecteur lecteur(octets, taille);
    // The programs solve with the exponent 4; the start value 8 governs a solve made before it.
    initResolveur(lecteur.octet() % 8 == 0 ? 8.0 : 4.0, 0.0);
    const int n = lecteur.entier(1, 20);
    const int nbCases = n * (n + 1);
    double* matrice = new double[static_cast<std::size_t>(nbCases)];
    double* inconnues = new double[static_cast<std::size_t>(n)];
    for (int i = 0; i < nbCases; ++i)
        matrice[i] = lecteur.reel();
    for (int i = 0; i < n; ++i)
        inconnues[i] = -7.25;

    const int resultat = resoudSys(n, matrice, inconnues);
    if (resultat != 0 && resultat != -1)
        std::abort();
    for (int i = 0; i < n && resultat == -1; ++i)
        if (inconnues[i] != -7.25)
            std::abort(); // a failed solve wrote into the solution
    delete[] matrice;
    delete[] inconnues;
    return 0;
}
