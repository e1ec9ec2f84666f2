// One of the eight programs: its row of the table, run by the driver. The build compiles this
// file once per program with FIL_RANG_PROGRAMME, the program's rank in programmes.def.

#include "Programmes.h"
#include "ResolveurChoisi.h" // resolveurChoisi

#ifndef FIL_RANG_PROGRAMME
#error "FIL_RANG_PROGRAMME is the program's rank in programmes.def"
#endif
static_assert(FIL_RANG_PROGRAMME >= 0 && FIL_RANG_PROGRAMME < nombreProgrammes, "no such program");


namespace
{
constexpr Programme programme = programmes[FIL_RANG_PROGRAMME];

ParametresChaine chaineChoisie()
{
    ParametresChaine chaine = chaineDuProgramme(programme);
    chaine.resolveur = resolveurChoisi;
    return chaine;
}

const ParametresChaine chaine = chaineChoisie(); // the program's one chain, lent to the driver
} // namespace

// The arguments are ignored.
int SDL_main(int, char*[])
{
    return pilote(piloteDuProgramme(programme, &chaine));
}
