#pragma once

// Files for the tests that run fil and fil_carte as a user would: a private folder to run them
// in, and their outputs read back.

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary one, removed with its content at the end of the
// scope.
struct DossierTemporaire
{
    std::filesystem::path chemin;
    DossierTemporaire();
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
};

// The file's bytes; empty when it cannot be read.
std::string litFichier(const std::filesystem::path& chemin);

// The data rows of a CSV of fil (after its two header lines), each as its doubles; a field that
// is not a number fails the running test.
std::vector<std::vector<double>> litRangees(const std::filesystem::path& chemin);

// The program `executable` run through the shell in `dossier` with these arguments, its standard
// output thrown away: its exit status (-1 when a signal ended it), its error stream in *erreurs.
int lanceDans(const char* executable, const std::filesystem::path& dossier, const std::string& arguments,
              std::string* erreurs);
