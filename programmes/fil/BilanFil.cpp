#include "BilanFil.h"

bool estReelle(const ParametresChaine* p)
{
    return p->valeursMasses != nullptr || p->longueurs != nullptr || avecBilan(p);
}

bool avecBilan(const ParametresChaine* p)
{
    return p->frottementsArticulations != nullptr || p->trainees != nullptr || p->pivot.amplitudeX != 0.0 ||
           p->pivot.amplitudeY != 0.0;
}

Energies energiesFil(const Chaine* c, const ParametresChaine* p)
{
    if (!estReelle(p))
        return calculeEnergies(p->masses, p->gravite, lisPositions(c), lisVitesses(c));
    return energiesChaine(c);
}

double echelleEnergieFil(const ParametresChaine* p)
{
    if (!estReelle(p))
        return p->gravite * p->masses * (p->masses + 1) / 2.0;
    // Mass k hangs sum_(j <= k) l_j below the horizontal chain's height: by rods, each rod's length
    // times the masses beyond it.
    double dessous = 0.0; // kg: the masses from rod j out
    double echelle = 0.0;
    for (int j = p->masses - 1; j >= 0; --j)
    {
        dessous += p->valeursMasses != nullptr ? p->valeursMasses[j] : 1.0;
        echelle += (p->longueurs != nullptr ? p->longueurs[j] : 1.0) * dessous;
    }
    return p->gravite * echelle;
}

double energieDepartFil(const ParametresChaine* p)
{
    Chaine chaine{};
    if (prepareChaine(&chaine, p) != 0)
        return 0.0;
    const double energie = energiesFil(&chaine, p).totale;
    libereChaine(&chaine);
    return energie;
}
