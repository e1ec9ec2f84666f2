#pragma once

// A process's worker threads: each sets its own chain up once, then takes tiles from a source and
// hands their pixels to a sink until the source runs dry. The two sharings of the tiles
// (CarteRepartition.h) give them their source and sink.

#include "CarteCalcul.h" // ParametresCarte, Calculateur

#include <atomic> // the count of workers still at work
#include <thread>
#include <vector>

struct Ouvrage
{
    const ParametresCarte* parametres;
    // The next tile to compute, or -1 when there is none left; may wait for one. Called from any
    // worker at once.
    int (*prochaineTuile)();
    // A finished tile, from any worker at once. 0, or -1 to stop this worker.
    int (*rendTuile)(int indice, const double* valeurs, int pixels);
    // A worker has ended (after Equipe::actifs counts it out), or nullptr.
    void (*finOuvrier)();
};

struct Equipe
{
    std::vector<std::thread> fils;
    std::atomic<int> actifs{0}; // workers not yet ended
    std::atomic<int> echecs{0}; // workers whose chain could not be set up
    std::atomic<int> prets{0};  // workers whose chain is set up
};

// Starts `nombre` workers on the work (which must outlive them).
void lanceEquipe(Equipe* e, const Ouvrage* ouvrage, int nombre);

// Waits until every worker has set its chain up, or failed to. 0, or -1 when one failed (after
// the message of attendsEquipe).
int attendsPreparation(Equipe* e, int nombre);

// Waits for every worker to end. 0, or -1 when a worker's chain could not be set up (after one
// line on the standard error stream).
int attendsEquipe(Equipe* e);
