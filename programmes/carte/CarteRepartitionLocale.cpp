// The tiles shared among the worker threads of this one process: each worker takes the next tile
// to do from a shared counter as it finishes one, so that a tile of starts that flip at once
// leaves no worker idle while another still has slow ones.

#include "CarteOuvriers.h"
#include "CarteRepartition.h"

#include <chrono>             // the progress bar's period
#include <condition_variable> // the main thread's wait
#include <mutex>
#include <vector> // the tiles to do, listed once

namespace
{
const TravailCarte* travail = nullptr; // the run's work
std::vector<int> aFaire;               // the tiles to compute, in order
std::atomic<std::size_t> suivante{0};  // the next of aFaire to hand out
std::atomic<bool> arret{false};        // the writer asked to stop: no more tiles are handed out
std::mutex verrou;                     // one tile to the writer at a time; guards the wake-up below
std::condition_variable reveil;        // a worker ended

int prochaineTuile()
{
    const std::size_t k = suivante++;
    return !arret && k < aFaire.size() ? aFaire[k] : -1;
}

void finOuvrier()
{
    std::lock_guard<std::mutex> garde(verrou);
    reveil.notify_one();
}

int rendTuile(int indice, const double* valeurs, int pixels)
{
    std::lock_guard<std::mutex> garde(verrou);
    if (travail->tuileFinie(indice, valeurs, pixels) == 0)
        return 0;
    arret = true;
    return -1;
}
} // namespace

int demarreRepartition(int*, char***)
{
    return 0;
}

int nombreProcessus()
{
    return 1;
}

int processusSurCetteMachine()
{
    return 1;
}

int partageStatut(int statut)
{
    return statut;
}

int calculeTuiles(const TravailCarte* t)
{
    travail = t;
    aFaire.clear();
    for (int k = 0; k < nombreTuiles(t->parametres); ++k)
        if (t->faites[k] == 0)
            aFaire.push_back(k);
    suivante = 0;
    arret = false;
    const Ouvrage ouvrage{t->parametres, prochaineTuile, rendTuile, finOuvrier};
    Equipe equipe;
    lanceEquipe(&equipe, &ouvrage, t->fils);
    {
        std::unique_lock<std::mutex> garde(verrou);
        while (equipe.actifs > 0)
        {
            reveil.wait_for(garde, std::chrono::milliseconds(250));
            t->patiente();
        }
    }
    const int fin = attendsEquipe(&equipe);
    return fin != 0 || arret ? -1 : 0;
}

void termineRepartition()
{
}
