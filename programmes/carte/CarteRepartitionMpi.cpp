// The tiles shared among the processes of an MPI job. Process 0 holds the one counter of tiles to
// do: its own workers take from it directly, and every other process asks it for tiles one at a
// time, as its workers finish them, sending each finished tile back with the request for the
// next. Tiles thus go wherever a worker is free, whatever the speed of each machine, and process 0
// writes every tile to the resume file and the map, as it would its own.
//
// Only each process's main thread calls MPI (MPI_THREAD_FUNNELED): the workers of another process
// hand their tiles to it through a queue, and it hands them the tiles that process 0 gave it.
//
//   worker (process k) --> main thread (k) --[tile, request]--> main thread (0) --> tuileFinie
//   worker (process k) <-- main thread (k) <----[next tile]---- main thread (0) <-- counter

#include "CarteOuvriers.h"
#include "CarteRepartition.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib> // std::exit
#include <deque>   // the queues between a process's main thread and its workers (a few entries)
#include <mpi.h>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr int etiquetteTuile = 1;   // to process 0: a finished tile (or none) and maybe a request
constexpr int etiquetteReponse = 2; // from process 0: the next tile, or -1 when there is none left
constexpr int statutAbandon = 74;   // the job's status when process 0 cannot write

// A message to process 0: | tile or -1 | pixels | 1 to ask for another | the pixels |
constexpr int enteteMessage = 3;
constexpr int tailleMessage = enteteMessage + coteTuile * coteTuile;

int rang = 0;      // this process
int processus = 1; // in the job

// Process 0.
const TravailCarte* travail = nullptr; // the run's work
std::vector<int> aFaire;               // the tiles to compute, in order
std::size_t suivante = 0;              // the next of aFaire to hand out (under verrou)
int tuilesRendues = 0;                 // tiles finished, here or elsewhere (under verrou)
bool arret = false;                    // tuileFinie asked to stop
std::mutex verrou;                     // the counter, and one tile to the writer at a time

// Another process: the tiles process 0 gave, and the finished ones to send back.
struct TuileFinie
{
    int indice;
    int pixels;
    double valeurs[coteTuile * coteTuile];
};
std::deque<int> tuilesRecues;
bool plusDeTuiles = false; // process 0 has none left: the workers end once the queue is empty
std::deque<TuileFinie> tuilesFinies;
std::condition_variable changement; // a queue has changed, or a worker ended

// Process 0's counter, for its workers and for the others' requests.
int prendTuile()
{
    std::lock_guard<std::mutex> garde(verrou);
    return !arret && suivante < aFaire.size() ? aFaire[suivante++] : -1;
}

int rendTuileIci(int indice, const double* valeurs, int pixels)
{
    std::lock_guard<std::mutex> garde(verrou);
    if (arret || travail->tuileFinie(indice, valeurs, pixels) != 0)
    {
        arret = true;
        return -1;
    }
    ++tuilesRendues;
    return 0;
}

void signaleFin()
{
    std::lock_guard<std::mutex> garde(verrou);
    changement.notify_all();
}

// Process 0 cannot write: the whole job ends, with the message already written.
[[noreturn]] void abandonne()
{
    MPI_Abort(MPI_COMM_WORLD, statutAbandon);
    std::exit(statutAbandon);
}

// Process 0's main thread: answers the other processes until every tile is in and every process
// has been told that none is left, drawing the progress bar meanwhile.
void sertTuiles()
{
    double message[tailleMessage];
    int processusServis = 0; // told that no tile is left
    auto dernierePatience = std::chrono::steady_clock::now();
    while (true)
    {
        {
            std::lock_guard<std::mutex> garde(verrou);
            if (arret)
                abandonne();
            if (tuilesRendues == static_cast<int>(aFaire.size()) && processusServis == processus - 1)
                break;
        }
        int arrive = 0;
        MPI_Status etat;
        MPI_Iprobe(MPI_ANY_SOURCE, etiquetteTuile, MPI_COMM_WORLD, &arrive, &etat);
        if (arrive == 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (std::chrono::steady_clock::now() - dernierePatience > std::chrono::milliseconds(250))
            {
                std::lock_guard<std::mutex> garde(verrou);
                travail->patiente();
                dernierePatience = std::chrono::steady_clock::now();
            }
            continue;
        }
        MPI_Recv(message, tailleMessage, MPI_DOUBLE, etat.MPI_SOURCE, etiquetteTuile, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
        const int indice = static_cast<int>(message[0]);
        if (indice >= 0 && rendTuileIci(indice, message + enteteMessage, static_cast<int>(message[1])) != 0)
            abandonne();
        if (message[2] != 0.0)
        {
            int suivanteTuile = prendTuile();
            MPI_Send(&suivanteTuile, 1, MPI_INT, etat.MPI_SOURCE, etiquetteReponse, MPI_COMM_WORLD);
            if (suivanteTuile < 0)
                ++processusServis;
        }
    }
}

// Another process's workers.
int attendsTuileRecue()
{
    std::unique_lock<std::mutex> garde(verrou);
    changement.wait(garde, [] { return !tuilesRecues.empty() || plusDeTuiles; });
    if (tuilesRecues.empty())
        return -1;
    const int indice = tuilesRecues.front();
    tuilesRecues.pop_front();
    return indice;
}

int confieTuileFinie(int indice, const double* valeurs, int pixels)
{
    std::lock_guard<std::mutex> garde(verrou);
    tuilesFinies.emplace_back();
    TuileFinie& t = tuilesFinies.back();
    t.indice = indice;
    t.pixels = pixels;
    for (int k = 0; k < pixels; ++k)
        t.valeurs[k] = valeurs[k];
    changement.notify_all();
    return 0;
}

// Sends a finished tile (or none, indice -1) to process 0; with a request, returns its answer.
int echangeAvecPrincipal(const TuileFinie* t, bool demande)
{
    double message[tailleMessage] = {};
    message[0] = t != nullptr ? t->indice : -1;
    message[1] = t != nullptr ? t->pixels : 0;
    message[2] = demande ? 1.0 : 0.0;
    for (int k = 0; t != nullptr && k < t->pixels; ++k)
        message[enteteMessage + k] = t->valeurs[k];
    MPI_Send(message, tailleMessage, MPI_DOUBLE, 0, etiquetteTuile, MPI_COMM_WORLD);
    int reponse = -1;
    if (demande)
        MPI_Recv(&reponse, 1, MPI_INT, 0, etiquetteReponse, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return reponse;
}

// Another process's main thread: one tile asked for per worker, then each finished tile sent
// back with the request for the next, until process 0 has none left and every tile is back.
void relaieTuiles(int fils)
{
    int enCours = 0; // tiles received and not yet sent back
    bool fini = false;
    for (int k = 0; k < fils && !fini; ++k)
    {
        const int indice = echangeAvecPrincipal(nullptr, true);
        std::lock_guard<std::mutex> garde(verrou);
        fini = indice < 0;
        if (!fini)
        {
            tuilesRecues.push_back(indice);
            ++enCours;
        }
        plusDeTuiles = fini;
        changement.notify_all();
    }
    while (enCours > 0)
    {
        TuileFinie t;
        {
            std::unique_lock<std::mutex> garde(verrou);
            changement.wait(garde, [] { return !tuilesFinies.empty(); });
            t = tuilesFinies.front();
            tuilesFinies.pop_front();
        }
        const int indice = echangeAvecPrincipal(&t, !fini);
        std::lock_guard<std::mutex> garde(verrou);
        --enCours;
        if (!fini && indice >= 0)
        {
            tuilesRecues.push_back(indice);
            ++enCours;
        }
        fini = fini || indice < 0;
        plusDeTuiles = fini;
        changement.notify_all();
    }
    std::lock_guard<std::mutex> garde(verrou);
    plusDeTuiles = true;
    changement.notify_all();
}
} // namespace

int demarreRepartition(int* argc, char*** argv)
{
    int fourni = 0;
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &fourni);
    MPI_Comm_rank(MPI_COMM_WORLD, &rang);
    MPI_Comm_size(MPI_COMM_WORLD, &processus);
    return rang;
}

int nombreProcessus()
{
    return processus;
}

int processusSurCetteMachine()
{
    MPI_Comm machine;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &machine);
    int nombre = 1;
    MPI_Comm_size(machine, &nombre);
    MPI_Comm_free(&machine);
    return nombre;
}

int partageStatut(int statut)
{
    MPI_Bcast(&statut, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return statut;
}

int calculeTuiles(const TravailCarte* t)
{
    travail = t;
    Equipe equipe;
    if (rang == 0)
    {
        aFaire.clear();
        for (int k = 0; k < nombreTuiles(t->parametres); ++k)
            if (t->faites[k] == 0)
                aFaire.push_back(k);
        suivante = 0;
        tuilesRendues = 0;
        arret = false;
        const Ouvrage ouvrage{t->parametres, prendTuile, rendTuileIci, signaleFin};
        lanceEquipe(&equipe, &ouvrage, t->fils);
        sertTuiles();
        return attendsEquipe(&equipe);
    }
    const Ouvrage ouvrage{t->parametres, attendsTuileRecue, confieTuileFinie, signaleFin};
    lanceEquipe(&equipe, &ouvrage, t->fils);
    // Tiles taken by a process without workers would never come back.
    if (attendsPreparation(&equipe, t->fils) != 0)
        abandonne();
    relaieTuiles(t->fils);
    return attendsEquipe(&equipe);
}

void termineRepartition()
{
    MPI_Finalize();
}
