#include "HorlogeTest.h"

#include "Horloge.h"

#include <deque>
#include <utility>

namespace
{
Uint32 tick = 0;                           // current tick of the controlled clock
std::deque<Uint32> lecturesPrevues;        // ticks the next reads return, in order
std::function<void()> actionProchainAppel; // run once at the next read
std::vector<Uint32> attentes;              // every sleep requested, in milliseconds
std::tm heureLocale{};                     // the local time handed out
bool heureDisponible = true;               // false: lisHeureLocale fails
Uint32 dureeFlip = 0;                      // ms the tick moves each time a frame is shown
} // namespace

void signaleImageMontree(Horloge*)
{
    tick += dureeFlip;
}

void horlogeTestReinitialise()
{
    tick = 0;
    lecturesPrevues.clear();
    actionProchainAppel = nullptr;
    attentes.clear();
    heureLocale = std::tm{};
    heureLocale.tm_mday = 1;
    heureLocale.tm_year = 100;
    heureDisponible = true;
    dureeFlip = 0;
}

void horlogeTestRegleDureeFlip(Uint32 millisecondes)
{
    dureeFlip = millisecondes;
}

void horlogeTestRegle(Uint32 nouveauTick)
{
    tick = nouveauTick;
}

void horlogeTestAvance(Uint32 millisecondes)
{
    tick += millisecondes;
}

void horlogeTestPrevoitLectures(const std::vector<Uint32>& ticks)
{
    lecturesPrevues.assign(ticks.begin(), ticks.end());
}

void horlogeTestAuProchainAppel(std::function<void()> action)
{
    actionProchainAppel = std::move(action);
}

const std::vector<Uint32>& horlogeTestAttentes()
{
    return attentes;
}

void horlogeTestEffaceAttentes()
{
    attentes.clear();
}

void horlogeTestRegleHeure(const std::tm& heure)
{
    heureLocale = heure;
    heureDisponible = true;
}

void horlogeTestHeureIndisponible()
{
    heureDisponible = false;
}

Uint32 lisHorloge(Horloge*)
{
    if (actionProchainAppel)
    {
        const std::function<void()> action = std::move(actionProchainAppel);
        actionProchainAppel = nullptr;
        action();
    }
    if (!lecturesPrevues.empty())
    {
        tick = lecturesPrevues.front();
        lecturesPrevues.pop_front();
    }
    return tick;
}

void attends(Horloge*, Uint32 millisecondes)
{
    attentes.push_back(millisecondes);
    tick += millisecondes;
}

int lisHeureLocale(std::tm* heure)
{
    if (!heureDisponible)
        return -1;
    *heure = heureLocale;
    return 0;
}
