// Several chains stepped together.

#include "Faisceau.h"

int prepareFaisceau(Faisceau* f, const ParametresChaine* parametres, int nombre)
{
    if (nombre < 1 || nombre > chainesMax)
        return -1;
    for (int k = 0; k < nombre; ++k)
        if (prepareChaine(&f->chaines[k], &parametres[k]) == -1)
            return -1;
    // The count is set only after every chain has been prepared, so a failure part way leaves the
    // previous count in place.
    f->nombre = nombre;
    initFaisceau(f);
    return 0;
}

void initFaisceau(Faisceau* f)
{
    for (int k = 0; k < f->nombre; ++k)
    {
        initMasses(&f->chaines[k]);
        f->arrets[k] = IssuePas::Fait;
        f->imagesArret[k] = 0;
    }
    f->enCours = f->nombre;
}

IssuePas avanceFaisceau(Faisceau* f, long image)
{
    bool echec = false;
    for (int k = 0; k < f->nombre; ++k)
    {
        // Only chains still going take a step; a stopped chain keeps its entries of arrets and
        // imagesArret.
        if (f->arrets[k] == IssuePas::Fait)
        {
            f->arrets[k] = avancePas(&f->chaines[k], image);
            if (f->arrets[k] == IssuePas::Fait)
                continue;
            f->imagesArret[k] = image;
            --f->enCours;
        }
        // Stopped chains are counted here too, so a failure earlier decides the result: if one
        // chain fails at image 3 and the last runs away at 7, the bundle returns Echec at 7.
        echec = echec || f->arrets[k] == IssuePas::Echec;
    }
    if (f->enCours > 0)
        return IssuePas::Fait;
    return echec ? IssuePas::Echec : IssuePas::Emballement;
}

double tempsFaisceau(const Faisceau* f)
{
    // Needs nombre >= 1; the largest simulated time wins.
    double temps = tempsSimule(&f->chaines[0]);
    for (int k = 1; k < f->nombre; ++k)
        if (tempsSimule(&f->chaines[k]) > temps)
            temps = tempsSimule(&f->chaines[k]);
    return temps;
}
