#pragma once

// What the reliability tests need around a program: a private X server they can also kill, the
// user's inputs sent through XTest (key presses and releases on their own, pointer motion,
// clicks, focus changes, the close request), and the program started with its standard error
// stream going to a file, to a full device, to a pipe nobody reads, or nowhere at all.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h> // pid_t
#include <vector>

// X keysyms (Xlib's header stays out of the tests: its macros clash with GoogleTest's).
using Touche = unsigned long;
constexpr Touche toucheEntree = 0xff0d;
constexpr Touche toucheEchap = 0xff1b;
constexpr Touche toucheSuppr = 0xffff;
constexpr Touche toucheEspace = 0x0020;
// Keys the programs ignore: a letter, Backspace, Tab, an arrow, F1, Shift and the keypad's Enter.
const std::vector<Touche> touchesIgnorees = {0x0061, 0xff08, 0xff09, 0xff52, 0xffbe, 0xffe1, 0xff8d};

struct _XDisplay;

class ServeurTest
{
  public:
    // Starts Xvfb on a display number it picks and connects to it; throws std::runtime_error
    // when it does not come up.
    ServeurTest();
    ~ServeurTest();
    ServeurTest(const ServeurTest&) = delete;
    ServeurTest& operator=(const ServeurTest&) = delete;

    // ":NN".
    const std::string& nom() const;
    // Waits for the program's mapped top-level window; false when none came within delai.
    bool attendsFenetre(std::chrono::milliseconds delai);

    void presse(Touche touche);
    void relache(Touche touche);
    // A press and its release, the window having the focus.
    void tape(Touche touche);
    void bouge(int x, int y);
    void bouton(unsigned int numero, bool enfonce);
    // The focus on the program's window, or given back to the root (the window loses it).
    void focus(bool surFenetre);
    // WM_PROTOCOLS / WM_DELETE_WINDOW, as a window manager sends it.
    void demandeFermeture();
    // Pure red pixels in the window's 500 x 500 area: the wire after a failure.
    long pixelsRouges();

    // The server goes away: the test's connection is closed first (Xlib ends a process whose
    // server vanishes), then Xvfb is killed and reaped.
    void coupe();

  private:
    void synchronise();

    pid_t pidServeur = -1;          // Xvfb
    _XDisplay* connexion = nullptr; // the test's own connection
    unsigned long fenetre = 0;      // the program's window once found
    std::string nomAffichage;       // ":NN"
};

// Where a started program's standard error stream goes.
enum class Erreurs
{
    Fichier,   // a file the test reads
    Pleine,    // /dev/full: every write fails with ENOSPC
    Fermee,    // descriptor 2 closed before the program starts
    TubeRompu, // a pipe whose reading end is already closed: EPIPE, and SIGPIPE
};

class Processus
{
  public:
    // Starts the command (an executable's path, then its arguments) in repertoire.
    // environnement lists "NAME=value" to set and "NAME" to remove.
    Processus(const std::vector<std::string>& commande, const std::filesystem::path& repertoire,
              const std::vector<std::string>& environnement, Erreurs erreurs = Erreurs::Fichier);
    // Kills the program if it still runs.
    ~Processus();
    Processus(const Processus&) = delete;
    Processus& operator=(const Processus&) = delete;

    bool estEnVie();
    // The raw wait status once it ended within delai, nothing otherwise.
    std::optional<int> attendsFin(std::chrono::milliseconds delai);
    void signal(int numero);
    // What it wrote on its standard error stream (Erreurs::Fichier only).
    std::string erreurs() const;
    // Resident memory in kB (VmRSS), or -1 once it ended.
    long memoireResidente() const;

  private:
    pid_t pid = -1;                // the child
    std::optional<int> statut;     // its wait status once reaped
    std::filesystem::path fichier; // its standard error stream when it goes to a file
};

// "exit 0", "signal 11", ...
std::string decrisStatut(int statut);

// A fresh directory under the temporary directory, removed with its content at destruction.
class DossierTemporaire
{
  public:
    DossierTemporaire();
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
    const std::filesystem::path& chemin() const;

  private:
    std::filesystem::path racine; // the directory
};

// Empty when the file is a BMP of largeur x hauteur pixels whose headers agree with its size;
// otherwise what is wrong with it. Read here byte by byte, without SDL.
std::string defautBmp(const std::filesystem::path& fichier, int largeur, int hauteur);
