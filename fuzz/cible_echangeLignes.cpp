// Fuzz target: the row exchange with any matrix shape and any indices, negative ones included.
// Wherever the four argument tests decide the outcome, the result and the matrix are compared
// with an exchange made here; elsewhere (negative indices, which those tests do not catch) the
// call must still stay inside the block, which is exactly the size of the matrix.

#include "Lecteur.h"
#include "UtilitesMatrices.h" // echangeLignes

#include <algorithm> // std::max, std::swap
#include <cstdint>   // std::uint8_t
#include <cstdlib>   // std::abort
#include <cstring>   // std::memcmp
#include <vector>    // std::vector

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
    Lecteur lecteur(octets, taille);
    const int nbLignes = lecteur.entier(-2, 22);
    const int nbColonnes = lecteur.entier(-2, 23);
    const int ligne1 = lecteur.entier(-3, 25);
    const int ligne2 = lecteur.entier(-3, 25);
    const int depart = lecteur.entier(-3, 26);
    const int fin = lecteur.entier(-3, 26);
    const std::size_t nbCases = static_cast<std::size_t>(std::max(nbLignes, 0) * std::max(nbColonnes, 0));
    // The block comes from the heap even when empty, so that any access is out of bounds.
    double* matrice = new double[nbCases];
    std::vector<double> attendu(nbCases);
    for (std::size_t i = 0; i < nbCases; ++i)
        matrice[i] = attendu[i] = lecteur.reel();

    const int resultat = echangeLignes(nbLignes, nbColonnes, matrice, ligne1, ligne2, depart, fin);

    const bool rejete = ligne1 >= nbLignes || ligne2 >= nbLignes || depart >= nbColonnes || fin > nbColonnes;
    const bool valide = ligne1 >= 0 && ligne2 >= 0 && depart >= 0;
    if (rejete || valide)
    {
        if (resultat != (rejete ? -1 : 0))
            std::abort();
        if (!rejete)
            for (int c = depart; c < fin; ++c)
                std::swap(attendu[static_cast<std::size_t>(ligne1 * nbColonnes + c)],
                          attendu[static_cast<std::size_t>(ligne2 * nbColonnes + c)]);
        if (nbCases != 0 && std::memcmp(matrice, attendu.data(), nbCases * sizeof(double)) != 0)
            std::abort();
    }
    else if (resultat != 0 && resultat != -1)
        std::abort();
    delete[] matrice;
    return 0;
}
