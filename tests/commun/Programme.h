#pragma once

// A program under test started with fork/exec: its working directory, its environment, where
// its standard error stream goes (a file, a full device, a pipe nobody reads, or nowhere), and
// waits for its end that are always bounded.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h> // Required for: pid_t
#include <vector>

// Waits at most delai for the child to end; its raw wait status, or nothing if it still runs.
std::optional<int> attendsFinProcessus(pid_t pid, std::chrono::milliseconds delai);

// Ends the child: the signal first, SIGKILL if it is still there a few seconds later.
void arreteProcessus(pid_t pid, int signal);

// "exit 0", "signal 9", ...: a wait status told in words for failure messages.
std::string decrisStatut(int statut);

// The environment changes that put a program on the X server affichage ("DISPLAY" unset when
// there is none), SDL held to its X11 driver: without an X server, SDL 1.2 would otherwise fall
// back to another driver it was built with (a text terminal, for one) and the program would run
// there.
std::vector<std::string> environnementX(const std::optional<std::string>& affichage);

// Which SDL 1.2 library a process has mapped, from /proc/<pid>/maps ("self" for the test
// itself): "classique" (SDL 1.2 itself), "compat" (the SDL 1.2 interface over SDL2), or empty
// when none is mapped.
std::string litGenreSdl(const std::string& processus);

// The library this run of the suites must find in the programs: "compat" when FIL_SDL is
// "compat" (the test command's second pass, which puts it first on the library path),
// "classique" otherwise.
std::string genreSdlAttendu();

// A fresh directory under the system's temporary directory, removed with its content at
// destruction.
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

// Where a started program's standard error stream goes.
enum class Erreurs
{
    Fichier,   // a file the test reads
    Pleine,    // /dev/full: every write fails with ENOSPC
    Fermee,    // descriptor 2 closed before the program starts
    TubeRompu, // a pipe whose reading end is already closed: EPIPE, and SIGPIPE
};

class Programme
{
  public:
    // Starts the command (an executable's path, then its arguments) in repertoire, its standard
    // input and output on /dev/null. environnement lists "NAME=value" to set and "NAME" to
    // remove from the test's own. Throws std::runtime_error when no process can be made; a
    // command that cannot run there ends with status 127.
    Programme(const std::vector<std::string>& commande, const std::filesystem::path& repertoire,
              const std::vector<std::string>& environnement, Erreurs erreurs = Erreurs::Fichier);
    // Kills the program if it still runs.
    ~Programme();
    Programme(const Programme&) = delete;
    Programme& operator=(const Programme&) = delete;

    const std::filesystem::path& repertoireTravail() const;
    // Everything written so far on the standard error stream, byte for byte (Erreurs::Fichier;
    // empty otherwise).
    std::string litErreurs() const;
    // The SDL 1.2 library it has mapped (see litGenreSdl).
    std::string genreSdl() const;
    // Resident memory in kB (VmRSS), or -1 once it ended.
    long memoireResidente() const;

    // True while the process has not ended (an ended one is reaped and its status kept).
    bool estEnVie();
    // The raw wait status once it ended within delai, nothing otherwise.
    std::optional<int> attendsFin(std::chrono::milliseconds delai);
    // Sent only while it runs: its number may belong to another process once it is reaped.
    void envoieSignal(int signal);

  private:
    std::filesystem::path travail; // its working directory
    DossierTemporaire journal;     // holds its standard error file, outside the working directory
    pid_t pid = -1;                // the child process
    std::optional<int> statut;     // its wait status once reaped
};
