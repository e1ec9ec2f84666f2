// One of the eight programs: its row of the table, run by the driver. The build compiles this
// file once per program with FIL_RANG_PROGRAMME, the program's rank in programmes.def.

#include "Programmes.h"       // lanceProgramme, nombreProgrammes
#include "UtilitesMatrices.h" // resoudSys

#ifndef FIL_RANG_PROGRAMME
#error "FIL_RANG_PROGRAMME is the program's rank in programmes.def"
#endif
static_assert(FIL_RANG_PROGRAMME >= 0 && FIL_RANG_PROGRAMME < nombreProgrammes, "no such program");

// The arguments are ignored.
int SDL_main(int, char*[])
{
    return lanceProgramme(FIL_RANG_PROGRAMME, resoudSys);
}
