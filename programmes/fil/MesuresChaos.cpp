/*
 * Keeps one run's measures of chaos in the file-scope state below. ouvreMesuresChaos must come
 * first: it copies the options and opens the files. suitChaineChaos is then called once per image:
 * at image 0 it frees and sets up the Lyapunov and section trackers and writes the files' headers,
 * and at each later image it advances them and appends their rows. fermeMesuresChaos prints the
 * exponents' final values, frees both trackers and closes the files. A failed set-up sets enPanne,
 * after which later images are ignored and no exponent is reported.
 */
#include "MesuresChaos.h"

#include "Lyapunov.h"    // SuiviLyapunov
#include "Poincare.h"    // SuiviSection
#include "Traduction.h"  // traduit

#include <cerrno>  // errno
#include <cstdio>  // std::FILE, std::fprintf
#include <cstring> // std::strcmp, std::strerror

namespace
{
OptionsChaos options;        // as the command line gave them
SuiviLyapunov lyapunov;      // the exponents, when asked for
SuiviSection section;        // the section, when asked for
std::FILE* fichierExposants; // --lyapunov-csv, or nullptr
std::FILE* fichierSection;   // --section-csv, or nullptr
bool enPanne;                // a set-up failed: the measures stopped (said once)

// A null name gives nullptr without a message. "-" gives stdout. A failed open prints one line
// with errno's reason and returns nullptr, which ouvreMesuresChaos detects by comparing the result
// with the name.
std::FILE* ouvre(const char* nom)
{
    if (nom == nullptr)
        return nullptr;
    if (std::strcmp(nom, "-") == 0)
        return stdout;
    std::FILE* f = std::fopen(nom, "w");
    if (f == nullptr)
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), nom, std::strerror(errno));
    return f;
}

// The error flag is read before closing, since fclose ends the stream. stdout is only flushed, not
// closed, so other output can still go to it.
int ferme(std::FILE* f, const char* nom)
{
    if (f == nullptr)
        return 0;
    const bool erreur = std::ferror(f) != 0;
    const bool fermeture = f == stdout ? std::fflush(f) != 0 : std::fclose(f) != 0;
    if (!erreur && !fermeture)
        return 0;
    std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), nom, std::strerror(errno));
    return -1;
}

void ecritEntetes(int masses)
{
    // A first line of settings, as the run's CSV has, then the columns' names.
    if (fichierExposants != nullptr)
    {
        std::fprintf(fichierExposants, "# lyapunov_exponents=%d lyapunov_every=%ld delta=%.17g\n", options.exposants,
                     options.intervalle, ecartLyapunov);
        std::fputs("t", fichierExposants);
        for (int j = 1; j <= options.exposants; ++j)
            std::fprintf(fichierExposants, ",lyap_%d", j);
        std::fputs("\n", fichierExposants);
    }
    if (fichierSection != nullptr)
    {
        // Indexed by sens + 1, so -1, 0 and +1 map to the same words and order that litSens reads.
        static const char* const sens[] = {"decreasing", "both", "increasing"};
        // The rod is stored 0-based, hence the + 1. The angle is written as stored, in rad from
        // the horizontal.
        std::fprintf(fichierSection, "# section_rod=%d section_theta_rad=%.17g direction=%s\n", options.tige + 1,
                     options.angle, sens[options.sens + 1]);
        std::fputs("t", fichierSection);
        for (int i = 1; i <= masses; ++i)
            std::fprintf(fichierSection, ",theta_%d", i);
        for (int i = 1; i <= masses; ++i)
            std::fprintf(fichierSection, ",omega_%d", i);
        std::fputs("\n", fichierSection);
    }
}

// %.17g writes enough digits to read each double back exactly.
void ecritLigne(std::FILE* f, double temps, const double* valeurs, int nombre)
{
    std::fprintf(f, "%.17g", temps);
    for (int i = 0; i < nombre; ++i)
        std::fprintf(f, ",%.17g", valeurs[i]);
    std::fputs("\n", f);
}

// Both trackers are freed first, so a later image 0 sets them up afresh without keeping the old
// ones. Each successful set-up writes the headers again.
void prepareMesures(const Chaine* chaine)
{
    libereLyapunov(&lyapunov);
    libereSection(&section);
    // intervalle lies in 1..1000000 once ouvreMesuresChaos has run, so the int cast keeps its
    // value.
    const ParametresLyapunov pl{options.exposants, static_cast<int>(options.intervalle)};
    const SectionPoincare ps{options.tige, options.angle, options.sens};
    if ((options.exposants > 0 && prepareLyapunov(&lyapunov, chaine, &pl) != 0) ||
        (options.section && prepareSection(&section, chaine, &ps) != 0))
    {
        std::fprintf(stderr, "%s", traduit("fil: not enough memory for the measures of chaos.\n"));
        enPanne = true;
        return;
    }
    ecritEntetes(nombreMasses(chaine));
}

// A Lyapunov row is written only when dureeLyapunov changes across the advance. A section row
// holds 2 N values, the angles then the velocities, matching the header's columns.
void suitPas(const Chaine* chaine)
{
    if (options.exposants > 0)
    {
        const double avant = dureeLyapunov(&lyapunov);
        avanceLyapunov(&lyapunov, chaine);
        if (fichierExposants != nullptr && dureeLyapunov(&lyapunov) != avant)
            ecritLigne(fichierExposants, tempsSimule(chaine), lisExposants(&lyapunov), options.exposants);
    }
    if (options.section && avanceSection(&section, chaine))
        ecritLigne(fichierSection, tempsPointSection(&section), lisPointSection(&section), 2 * nombreMasses(chaine));
}
} // namespace

int ouvreMesuresChaos(const OptionsChaos* o)
{
    options = *o;
    // 0 means --lyapunov-every was not given; the default is 10.
    if (options.intervalle == 0)
        options.intervalle = intervalleLyapunovParDefaut;
    fichierExposants = ouvre(options.csvExposants);
    fichierSection = ouvre(options.csvSection);
    // Both files are opened before either result is checked, so one failure still leaves the other
    // open until fermeMesuresChaos.
    if ((options.csvExposants != nullptr && fichierExposants == nullptr) ||
        (options.csvSection != nullptr && fichierSection == nullptr))
        return -1;
    return 0;
}

void suitChaineChaos(const Chaine* chaine, long image)
{
    if (enPanne)
        return;
    if (image == 0)
        prepareMesures(chaine);
    else
        suitPas(chaine);
}

bool plusGrandExposantChaos(double* valeur)
{
    // Without exponents, or after a failed set-up, nothing is read from the tracker.
    if (options.exposants == 0 || enPanne)
        return false;
    *valeur = lisExposants(&lyapunov)[0];
    return true;
}

int fermeMesuresChaos()
{
    if (options.exposants > 0 && !enPanne)
    {
        std::fprintf(stderr, traduit("fil: Lyapunov exponents (1/s) over %.6g s:"), dureeLyapunov(&lyapunov));
        for (int j = 0; j < nombreExposants(&lyapunov); ++j)
            std::fprintf(stderr, " %.6g", lisExposants(&lyapunov)[j]);
        std::fputs("\n", stderr);
    }
    libereLyapunov(&lyapunov);
    libereSection(&section);
    // Both files are closed even when the first fails, since a and b are computed separately.
    const int a = ferme(fichierExposants, options.csvExposants);
    const int b = ferme(fichierSection, options.csvSection);
    return a == 0 && b == 0 ? 0 : -1;
}
