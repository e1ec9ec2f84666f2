// The run of one program of the table, whichever process calls it: the program's own entry
// (programme.cpp) or a test's.

#include "Programmes.h"

int lanceProgramme(int rang, Resolveur resolveur)
{
    const Programme& programme = programmes[rang];
    ParametresChaine chaine = chaineDuProgramme(programme); // lent to the driver for its whole run
    chaine.resolveur = resolveur;
    return pilote(piloteDuProgramme(programme, &chaine));
}
