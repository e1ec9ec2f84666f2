// The display's pacing on the virtual clock of the video: every frame comes when its display
// time is due, none waits for the wall clock, none is late.

#include "AffichageMasses.h"
#include "Horloge.h"

#include <SDL.h>
#include <cstdlib> // setenv
#include <ctime>   // std::tm
#include <gtest/gtest.h>
#include <vector>

// A clock is a value: another one, left on SDL's ticks, still follows them.
TEST(HorlogeVirtuelle, NeBougeQueQuandOnAttend)
{
    Horloge horloge;
    Horloge reelle;
    passeEnHorlogeVirtuelle(&horloge);
    const Uint32 depart = lisHorloge(&horloge);
    SDL_Delay(20);
    EXPECT_EQ(lisHorloge(&horloge), depart);
    EXPECT_GE(lisHorloge(&reelle) - depart, 20u) << "the other clock stood still too";
    const Uint32 avant = SDL_GetTicks();
    attends(&horloge, 100000);
    EXPECT_EQ(lisHorloge(&horloge), depart + 100000);
    EXPECT_LT(SDL_GetTicks() - avant, 50000u) << "attends slept on the wall clock";
}

// A clock given a source reads, sleeps, shows frames and tells the time through it, on the data it
// names; once virtual, it starts from the source's reading and neither reads nor sleeps reach it.
TEST(HorlogeVirtuelle, PartDeLaSourceDeLHorloge)
{
    struct Compte
    {
        Uint32 tick = 5000;
        int lectures = 0;
        std::vector<Uint32> attentes;
        int images = 0;
        int heures = 0;
    };
    Compte compte;
    const SourceHorloge source{[](void* d) {
                                   Compte* c = static_cast<Compte*>(d);
                                   ++c->lectures;
                                   return c->tick;
                               },
                               [](void* d, Uint32 ms) { static_cast<Compte*>(d)->attentes.push_back(ms); },
                               [](void* d) { ++static_cast<Compte*>(d)->images; },
                               [](void* d, std::tm* heure) {
                                   ++static_cast<Compte*>(d)->heures;
                                   *heure = std::tm{};
                                   heure->tm_year = 107;
                                   return 0;
                               },
                               &compte};
    Horloge horloge;
    horloge.source = &source;

    EXPECT_EQ(lisHorloge(&horloge), 5000u);
    attends(&horloge, 30);
    signaleImageMontree(&horloge);
    std::tm heure{};
    EXPECT_EQ(lisHeureLocale(&horloge, &heure), 0);
    EXPECT_EQ(heure.tm_year, 107);
    EXPECT_EQ(compte.attentes, std::vector<Uint32>{30});
    EXPECT_EQ(compte.images, 1);
    EXPECT_EQ(compte.heures, 1);

    compte.tick = 7000;
    passeEnHorlogeVirtuelle(&horloge);
    const int lectures = compte.lectures;
    attends(&horloge, 40);
    EXPECT_EQ(lisHorloge(&horloge), 7040u);
    EXPECT_EQ(compte.lectures, lectures) << "the virtual clock read its source";
    EXPECT_EQ(compte.attentes, std::vector<Uint32>{30}) << "the virtual clock slept on its source";
}

// Display time per frame: 40 ms on average whatever the slow-down, so a run of D simulated
// seconds slowed down r times makes D r 25 frames, every one graded as ahead of time.
TEST(HorlogeVirtuelle, UneImageToutesLes40MillisecondesAffichees)
{
    struct Cas
    {
        double ralenti;
        int pas;    // steps of 1 ms
        int images; // frames due: pas x ralenti / 40
    };
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Affichage affichage;
    ASSERT_EQ(initAffichage(&affichage, 500, 500, 2, 200), 0);
    passeEnHorlogeVirtuelle(&affichage.horloge);
    for (const Cas& c : {Cas{3.0, 4000, 300}, Cas{1.0, 4000, 100}, Cas{1.5, 4000, 150}})
    {
        SCOPED_TRACE(c.ralenti);
        reinitAffichage(&affichage); // the timeline starts again from the virtual clock's reading
        int images = 0;
        for (int pas = 1; pas <= c.pas; ++pas)
        {
            const int note = verifieEtTemporise(&affichage, 1.0, c.ralenti);
            ASSERT_TRUE(note == 0 || note == 1) << "step " << pas << ": graded " << note;
            images += note != 0;
        }
        EXPECT_EQ(images, c.images);
    }
    arretAffichage(&affichage);
}

// Two displays in one process, each on its own virtual clock, paced alternately step by step:
// each one's answers and frame moments are those it gives alone. The sleeps of one move only its
// own clock, so neither is late because of the other.
TEST(HorlogeVirtuelle, DeuxAffichagesAlternesRythmesCommeSeuls)
{
    struct Suite
    {
        double dureePas; // ms
        double ralenti;
        std::vector<int> notes;
        std::vector<Uint32> moments; // each frame's tick on its clock, from its start
    };
    constexpr int pas = 600;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const auto avance = [](Affichage* affichage, Suite* suite, Uint32 depart) {
        const int note = verifieEtTemporise(affichage, suite->dureePas, suite->ralenti);
        suite->notes.push_back(note);
        if (note != 0)
            suite->moments.push_back(lisHorloge(&affichage->horloge) - depart);
    };
    Suite seules[2] = {{1.0, 3.0, {}, {}}, {0.75, 1.0, {}, {}}};
    for (Suite& seule : seules)
    {
        Affichage affichage;
        passeEnHorlogeVirtuelle(&affichage.horloge);
        ASSERT_EQ(initAffichage(&affichage, 500, 500, 2, 200), 0);
        const Uint32 depart = lisHorloge(&affichage.horloge);
        for (int k = 0; k < pas; ++k)
            avance(&affichage, &seule, depart);
        arretAffichage(&affichage);
    }
    ASSERT_NE(seules[0].moments, seules[1].moments);

    Affichage affichages[2];
    Suite alternees[2] = {{1.0, 3.0, {}, {}}, {0.75, 1.0, {}, {}}};
    Uint32 departs[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        passeEnHorlogeVirtuelle(&affichages[i].horloge);
        ASSERT_EQ(initAffichage(&affichages[i], 500, 500, 2, 200), 0);
        departs[i] = lisHorloge(&affichages[i].horloge);
    }
    for (int k = 0; k < pas; ++k)
        for (int i = 0; i < 2; ++i)
            avance(&affichages[i], &alternees[i], departs[i]);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(alternees[i].notes, seules[i].notes);
        EXPECT_EQ(alternees[i].moments, seules[i].moments);
        arretAffichage(&affichages[i]);
    }
}
