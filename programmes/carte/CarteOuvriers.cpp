// A process's worker threads over the map's tiles.

#include "CarteOuvriers.h"

#include <chrono> // the wait for the workers' set-up
#include <cstdio> // std::fprintf

namespace
{
// Counts the worker out before calling finOuvrier, so that the sink already sees actifs without
// this worker.
void termine(const Ouvrage* ouvrage, Equipe* e)
{
    --e->actifs;
    if (ouvrage->finOuvrier != nullptr)
        ouvrage->finOuvrier();
}

// One worker: its chain, set up once; a tile's pixels in its own buffer.
void travaille(const Ouvrage* ouvrage, Equipe* e)
{
    Calculateur calculateur;
    // A worker whose chain fails takes no tile but still ends through termine, so that prets plus
    // echecs reaches the count that attendsPreparation waits for.
    if (prepareCalculateur(&calculateur, ouvrage->parametres) != 0)
    {
        ++e->echecs;
        termine(ouvrage, e);
        return;
    }
    ++e->prets;
    // One buffer per worker, reused for each tile it takes.
    double valeurs[coteTuile * coteTuile];
    for (int indice = ouvrage->prochaineTuile(); indice >= 0; indice = ouvrage->prochaineTuile())
    {
        const int pixels = calculeTuile(&calculateur, indice, valeurs);
        // A nonzero answer stops only this worker; its chain is still freed below.
        if (ouvrage->rendTuile(indice, valeurs, pixels) != 0)
            break;
    }
    libereCalculateur(&calculateur);
    termine(ouvrage, e);
}
void ecritEchecs(const Equipe* e)
{
    std::fprintf(stderr, "fil_carte: the chain of %d worker(s) could not be set up (memory).\n",
                 e->echecs.load());
}
} // namespace

void lanceEquipe(Equipe* e, const Ouvrage* ouvrage, int nombre)
{
    // The counters are reset before any thread starts, since each worker updates them as soon as
    // it runs.
    e->actifs = nombre;
    e->echecs = 0;
    e->prets = 0;
    e->fils.clear();
    for (int k = 0; k < nombre; ++k)
        e->fils.emplace_back(travaille, ouvrage, e);
}

int attendsPreparation(Equipe* e, int nombre)
{
    while (e->prets + e->echecs < nombre)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (e->echecs == 0)
        return 0;
    ecritEchecs(e);
    return -1;
}

int attendsEquipe(Equipe* e)
{
    for (std::thread& f : e->fils)
        f.join();
    e->fils.clear();
    // Only set-up failures count here: a worker stopped by rendTuile still yields 0.
    if (e->echecs == 0)
        return 0;
    ecritEchecs(e);
    return -1;
}
