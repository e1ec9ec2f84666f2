#pragma once

// One run of a program under test: started with fork/exec in a fresh temporary working
// directory, its standard error stream captured to a file, its end awaited with a bound.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h> // Required for: pid_t

// Waits at most delai for the child to end; its raw wait status, or nothing if it still runs.
std::optional<int> attendsFinProcessus(pid_t pid, std::chrono::milliseconds delai);

// Ends the child: the signal first, SIGKILL if it is still there a few seconds later.
void arreteProcessus(pid_t pid, int signal);

// "exit 0", "signal 9", ...: a wait status told in words for failure messages.
std::string decritStatut(int statut);

// Closes every descriptor from premier on, in a child between fork and exec, so that the test's
// own X connection and pipes do not leak into the programs it starts.
void fermeDescripteursDepuis(int premier);

class Programme
{
  public:
    // Starts the executable at chemin with DISPLAY set to affichage, or with DISPLAY unset when
    // affichage is empty, SDL bound to its X11 driver; throws std::runtime_error when it cannot
    // be started.
    Programme(const std::string& chemin, const std::optional<std::string>& affichage);
    // Kills the program if it still runs and removes its directories.
    ~Programme();
    Programme(const Programme&) = delete;
    Programme& operator=(const Programme&) = delete;

    pid_t pid() const;
    // Empty when started: a snapshot is the only file a program may write there.
    const std::filesystem::path& repertoireTravail() const;
    // Everything written so far on the standard error stream, byte for byte.
    std::string litErreurs() const;

    // True while the process has not ended (an ended one is reaped and its status kept).
    bool estEnVie();
    // The raw wait status once it ended within delai, nothing otherwise.
    std::optional<int> attendsFin(std::chrono::milliseconds delai);
    void envoieSignal(int signal);

  private:
    std::filesystem::path racine;         // temporary directory holding all of the below
    std::filesystem::path travail;        // the program's working directory
    std::filesystem::path fichierErreurs; // its standard error stream
    pid_t pidProgramme = -1;              // the child process
    std::optional<int> statut;            // its wait status once reaped
};
