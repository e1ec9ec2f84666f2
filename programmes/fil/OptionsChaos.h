#pragma once

// fil's measures of chaos: the Lyapunov exponents (--lyapunov, --lyapunov-every, --lyapunov-csv)
// and a Poincare section (--section, --section-csv). Their
// values as the command line gave them; OptionsFil.cpp's table calls these readers.

#include <cstdio> // std::FILE

struct OptionsChaos
{
    int exposants;            // --lyapunov K; 0: no exponents
    long intervalle;          // --lyapunov-every: steps between two QRs; 0 until given
    const char* csvExposants; // --lyapunov-csv: the running estimates' file ("-": standard output), or nullptr
    bool section;             // --section was given
    int tige;                 // 0-based
    double angle;             // rad, from the horizontal, counter-clockwise (the chain's angles)
    int sens;                 // +1 increasing, -1 decreasing, 0 both
    const char* csvSection;   // --section-csv: the crossings' file, or nullptr
};

// --lyapunov-every's default.
constexpr long intervalleLyapunovParDefaut = 10;

void metDefautsChaos(OptionsChaos* chaos);
bool litExposantsChaos(const char* texte, OptionsChaos* chaos);  // --lyapunov
bool litIntervalleChaos(const char* texte, OptionsChaos* chaos); // --lyapunov-every
bool litCsvExposantsChaos(const char* texte, OptionsChaos* chaos); // --lyapunov-csv
bool litSectionChaos(const char* texte, OptionsChaos* chaos);    // --section ROD,DEG,DIRECTION
bool litCsvSectionChaos(const char* texte, OptionsChaos* chaos); // --section-csv

// Once every option is read: the chaos options against the chain's N, the number of chains,
// --csv and --video (the window shows the largest exponent in its readout; the files need --csv).
// False after one line on `erreurs`.
bool verifieChaos(const OptionsChaos* chaos, int masses, int nombreChaines, bool csv, bool video, std::FILE* erreurs);
