// The display's pacing on the virtual clock of the video: every frame comes when its display
// time is due, none waits for the wall clock, none is late.

#include "AffichageMasses.h"
#include "Horloge.h"

#include <SDL.h>
#include <cstdlib> // setenv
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
