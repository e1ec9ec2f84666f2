/*
 * Reads the chaos options into OptionsChaos as the option table meets them, each value checked
 * alone. verifieChaos then checks them together once N, the number of chains, --csv and --video
 * are known. --section's text is split into its three parts and turned into the chain's own units.
 */
#include "OptionsChaos.h"

#include "ArithmetiqueFil.h" // pi
#include "LectureOptions.h"  // litEntierOption, litReelOption
#include "Lyapunov.h"        // massesMaxSpectre
#include "Traduction.h"      // traduit

#include <cstdlib> // std::strtol
#include <cstring> // std::strcmp, std::strchr

namespace
{
// A file name, as --csv takes it: "-" or a name that does not start with -.
bool litNomFichier(const char* texte, const char** nom)
{
    // An empty name is refused, and so is any name starting with '-' other than "-" itself.
    if (*texte == '\0' || (*texte == '-' && std::strcmp(texte, "-") != 0))
        return false;
    *nom = texte;
    return true;
}

// "increasing", "decreasing" or "both".
bool litSens(const char* texte, int* sens)
{
    // i - 1 gives -1, 0 and +1, the values OptionsChaos.sens holds.
    const char* noms[] = {"decreasing", "both", "increasing"};
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(texte, noms[i]) == 0)
        {
            *sens = i - 1;
            return true;
        }
    return false;
}
} // namespace

// An intervalle of 0 marks --lyapunov-every as not given.
void metDefautsChaos(OptionsChaos* c)
{
    *c = OptionsChaos{0, 0, nullptr, false, 0, 0.0, 0, nullptr};
}

bool litExposantsChaos(const char* texte, OptionsChaos* c)
{
    long k = 0;
    // Only the global bound is checked here; the bound against N is in verifieChaos.
    if (!litEntierOption(texte, 1, 2 * massesMaxSpectre, &k))
        return false;
    c->exposants = static_cast<int>(k);
    return true;
}

bool litIntervalleChaos(const char* texte, OptionsChaos* c)
{
    return litEntierOption(texte, 1, 1000000, &c->intervalle);
}

bool litCsvExposantsChaos(const char* texte, OptionsChaos* c)
{
    return litNomFichier(texte, &c->csvExposants);
}

bool litCsvSectionChaos(const char* texte, OptionsChaos* c)
{
    return litNomFichier(texte, &c->csvSection);
}

// ROD (1 from the pivot), DEG as --angles has them (from the downward vertical), DIRECTION.
bool litSectionChaos(const char* texte, OptionsChaos* c)
{
    // Each piece must be shorter than 64 characters. The zeroed buffers leave each copy
    // NUL-terminated. The third piece runs to the end, so an extra comma ends up in the direction
    // and litSens refuses it.
    char morceaux[3][64] = {};
    const char* debut = texte;
    for (int i = 0; i < 3; ++i)
    {
        const char* fin = i < 2 ? std::strchr(debut, ',') : debut + std::strlen(debut);
        if (fin == nullptr || fin - debut >= 64)
            return false;
        std::memcpy(morceaux[i], debut, static_cast<std::size_t>(fin - debut));
        debut = fin + 1;
    }
    long tige = 0;
    double degres = 0.0;
    int sens = 0;
    if (!litEntierOption(morceaux[0], 1, massesMax, &tige) || !litReelOption(morceaux[1], -360.0, 360.0, &degres) ||
        !litSens(morceaux[2], &sens))
        return false;
    *c = OptionsChaos{c->exposants, c->intervalle, c->csvExposants, true, static_cast<int>(tige) - 1,
                      degres * (pi / 180.0) - pi / 2, sens, c->csvSection};
    return true;
}

bool verifieChaos(const OptionsChaos* c, int masses, int nombreChaines, bool csv, bool video, std::FILE* erreurs)
{
    const bool mesure = c->exposants > 0 || c->section;
    const char* refus = nullptr;
    // The checks run in this order, and only the first failing one is reported. For example,
    // --lyapunov 3 with 1 mass fails at 3 > 2 N.
    if ((c->intervalle != 0 || c->csvExposants != nullptr) && c->exposants == 0)
        refus = "--lyapunov-every and --lyapunov-csv: only with --lyapunov";
    else if (c->section != (c->csvSection != nullptr))
        refus = "--section and --section-csv: only together";
    else if ((c->section || c->csvExposants != nullptr) && !csv)
        refus = "--lyapunov-csv and --section: only with --csv";
    else if (mesure && video)
        refus = "--lyapunov and --section: not with --video";
    else if (mesure && nombreChaines > 1)
        refus = "--lyapunov and --section: only for one chain, without --compare or --spread";
    else if (c->exposants > 2 * masses || (c->exposants > 1 && masses > massesMaxSpectre))
        refus = "--lyapunov: at most 2 N exponents, and only the largest (1) above 20 masses";
    else if (c->section && c->tige >= masses)
        refus = "--section: the rod is not one of the chain's";
    if (refus == nullptr)
        return true;
    std::fprintf(erreurs, "fil: %s.\n", traduit(refus));
    return false;
}
