#pragma once

// How a map's tiles are shared out: among the worker threads of this process
// (CarteRepartitionLocale.cpp, fil_carte), or among the processes of an MPI job and the threads of
// each (CarteRepartitionMpi.cpp, fil_carte_mpi). The build links one of the two. Either way each
// tile is computed once, by one worker, from the same start with the same steps: the map does not
// depend on how many workers there were.

#include "CarteCalcul.h" // ParametresCarte

struct TravailCarte
{
    const ParametresCarte* parametres;
    int fils; // worker threads of this process, >= 1
    // The writing process only: one byte per tile of the map, 1 for a tile finished already (found
    // in the resume file), which is not computed again.
    const unsigned char* faites;
    // The writing process only: receives every tile finished, one at a time (never two calls at
    // once), from whichever thread. 0, or -1 to stop the run (after its own message).
    int (*tuileFinie)(int indice, const double* valeurs, int pixels);
    // The writing process only: called about four times a second while the tiles are computed.
    void (*patiente)();
};

// Starts the sharing (MPI's start, with only the main thread calling MPI) and returns this
// process's rank: 0 for the process that reads the resume file and writes the map.
int demarreRepartition(int* argc, char*** argv);

// Processes of the job (1 without MPI), and those of them that run on this machine.
int nombreProcessus();
int processusSurCetteMachine();

// The writing process's status, made every process's: each then returns it.
int partageStatut(int statut);

// Computes every tile that faites does not mark. 0, or -1 when tuileFinie stopped the run or a
// worker's chain could not be set up (after a message).
int calculeTuiles(const TravailCarte* travail);

// Ends the sharing (MPI's end); nothing after it may talk to the other processes.
void termineRepartition();
