#include "HorlogeTest.h"

#include "AffichageMasses.h" // affichageCommun
#include "Horloge.h"

#include <deque>
#include <utility>

namespace
{
// The test clock's state, which its source's operations are handed.
struct EtatHorlogeTest
{
    Uint32 tick = 0;                           // current tick of the controlled clock
    std::deque<Uint32> lecturesPrevues;        // ticks the next reads return, in order
    std::function<void()> actionProchainAppel; // run once at the next read
    std::vector<Uint32> attentes;              // every sleep requested, in milliseconds
    std::tm heureLocale{};                     // the local time handed out
    bool heureDisponible = true;               // false: the local time cannot be had
    Uint32 dureeFlip = 0;                      // ms the tick moves each time a frame is shown
};

// The one test clock the controls below act on.
EtatHorlogeTest etat;

Uint32 lis(void* donnees)
{
    EtatHorlogeTest* e = static_cast<EtatHorlogeTest*>(donnees);
    if (e->actionProchainAppel)
    {
        const std::function<void()> action = std::move(e->actionProchainAppel);
        e->actionProchainAppel = nullptr;
        action();
    }
    if (!e->lecturesPrevues.empty())
    {
        e->tick = e->lecturesPrevues.front();
        e->lecturesPrevues.pop_front();
    }
    return e->tick;
}

void enregistreAttente(void* donnees, Uint32 millisecondes)
{
    EtatHorlogeTest* e = static_cast<EtatHorlogeTest*>(donnees);
    e->attentes.push_back(millisecondes);
    e->tick += millisecondes;
}

int lisHeure(void* donnees, std::tm* heure)
{
    EtatHorlogeTest* e = static_cast<EtatHorlogeTest*>(donnees);
    if (!e->heureDisponible)
        return -1;
    *heure = e->heureLocale;
    return 0;
}

// A frame takes as long to show as the test says.
void imageMontree(void* donnees)
{
    EtatHorlogeTest* e = static_cast<EtatHorlogeTest*>(donnees);
    e->tick += e->dureeFlip;
}

// The clock of the displays the tests open.
const SourceHorloge source{lis, enregistreAttente, imageMontree, lisHeure, &etat};
} // namespace

void horlogeTestReinitialise()
{
    etat = EtatHorlogeTest{};
    etat.heureLocale.tm_mday = 1;
    etat.heureLocale.tm_year = 100;
    horlogeTestInstalle(&affichageCommun()->horloge);
}

void horlogeTestInstalle(Horloge* horloge)
{
    horloge->source = &source;
}

void horlogeTestRegleDureeFlip(Uint32 millisecondes)
{
    etat.dureeFlip = millisecondes;
}

void horlogeTestRegle(Uint32 nouveauTick)
{
    etat.tick = nouveauTick;
}

void horlogeTestAvance(Uint32 millisecondes)
{
    etat.tick += millisecondes;
}

void horlogeTestPrevoitLectures(const std::vector<Uint32>& ticks)
{
    etat.lecturesPrevues.assign(ticks.begin(), ticks.end());
}

void horlogeTestAuProchainAppel(std::function<void()> action)
{
    etat.actionProchainAppel = std::move(action);
}

const std::vector<Uint32>& horlogeTestAttentes()
{
    return etat.attentes;
}

void horlogeTestEffaceAttentes()
{
    etat.attentes.clear();
}

void horlogeTestRegleHeure(const std::tm& heure)
{
    etat.heureLocale = heure;
    etat.heureDisponible = true;
}

void horlogeTestHeureIndisponible()
{
    etat.heureDisponible = false;
}
