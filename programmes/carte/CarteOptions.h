#pragma once

// fil_carte's command line: the map's own options in a table of their own (CarteOptions.cpp), and
// the chain's options handed to fil's own table (OptionsFil.h), so that a map's chain is set up
// from the same text exactly as fil sets its chain up.

#include "CarteCalcul.h" // ParametresCarte, ModeCarte
#include "OptionsFil.h"  // OptionsFil, IssueOptions

#include <cstdio> // std::FILE
#include <string>
#include <vector>

struct OptionsCarte
{
    OptionsFil fil; // the chain, as fil's table read it (angles and velocities in rad)
    int tigeX;      // 0-based rods of the axes
    int tigeY;
    double xMin, xMax; // degrees from the downward vertical
    double yMin, yMax;
    int largeur, hauteur; // pixels
    double duree;         // s: the cap on simulated time of each start
    int fils;             // worker threads of this process; 0: one per core
    ModeCarte mode;
    MesureCarte mesure;
    const char* npy; // the raw map's path
    const char* png; // the picture's path, or nullptr
    bool remplace;   // --overwrite: a finished map, or another computation's resume file, may go
    bool pixel;      // --pixel: print the fil commands of one pixel instead of computing
    int pixelX, pixelY;
    // What the command line gave fil's table, for the fil commands of a pixel: the starting angles
    // and velocities as each rod's text in degrees (every rod's, a single value repeated), and
    // the other chain options' names and values as given.
    std::string integrateurTexte; // as fil's --integrator names it
    std::vector<std::string> anglesTexte;
    std::vector<std::string> vitessesTexte;
    std::vector<std::string> reellesTexte; // the real pendulum's options given, name then value
    std::string intervalleLyapunovTexte;   // --lyapunov-every's text, or empty
};

// Reads argv[1] ... argv[argc - 1], writing --help and --version on `sortie` and the one line of a
// command line that is not accepted on `erreurs`.
IssueOptions lisOptionsCarte(int argc, const char* const argv[], OptionsCarte* options, std::FILE* sortie,
                             std::FILE* erreurs);

// The map's parameters; the chain's arrays point into `options`, which must outlive them.
ParametresCarte parametresCarte(const OptionsCarte* options);

// The computation's parameters in one line of key=value pairs: two commands that make the same
// map (whatever their threads, processes or outputs) have the same line.
std::string decritCarte(const OptionsCarte* options, const ParametresCarte* p);

// The plot command's options that say what the map holds (outils/trace_carte.py takes the map's
// own option names), after the map's path and the picture's.
std::vector<std::string> optionsTrace(const OptionsCarte* options);

// fil's command line for pixel (colonne, rangee): the window's (avecCsv false), or every step as
// CSV up to the map's duration (a Lyapunov map: the single run that prints the pixel's exponent).
// The arguments in order, without the program's name.
std::vector<std::string> commandeFil(const OptionsCarte* options, const ParametresCarte* p, int colonne,
                                     int rangee, bool avecCsv);

// The shortest text that reads back as the same double.
std::string enTexte(double valeur);
