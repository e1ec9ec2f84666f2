// The browser's pages are in English and its build has no catalogs: the texts are taken as they
// stand.

#include "Traduction.h"

void choisitLangue()
{
}

const char* traduit(const char* texte)
{
    return texte;
}
