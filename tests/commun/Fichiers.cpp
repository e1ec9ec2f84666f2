/*
 * Gives the tests a private folder and reads back what the programs leave in it. lanceDans runs a
 * command in that folder through the shell and reads its error stream back through litFichier, and
 * litRangees parses fil's CSV output the same way.
 */
#include "Fichiers.h"

#include <charconv> // std::from_chars
#include <cstdlib>  // mkdtemp
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h> // WEXITSTATUS

namespace fs = std::filesystem;

DossierTemporaire::DossierTemporaire()
{
    std::string modele = (fs::temp_directory_path() / "fil-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so modele must be a writable buffer; on failure chemin
    // stays empty and the destructor removes nothing.
    const char* cree = mkdtemp(modele.data());
    if (cree == nullptr)
        ADD_FAILURE() << "cannot make a folder like " << modele;
    else
        chemin = cree;
}

DossierTemporaire::~DossierTemporaire()
{
    std::error_code ignore;
    if (!chemin.empty())
        fs::remove_all(chemin, ignore);
}

std::string litFichier(const fs::path& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream texte;
    texte << f.rdbuf();
    return texte.str();
}

std::vector<std::vector<double>> litRangees(const fs::path& chemin)
{
    std::vector<std::vector<double>> rangees;
    std::istringstream texte(litFichier(chemin));
    std::string ligne;
    for (int numero = 0; std::getline(texte, ligne); ++numero)
    {
        if (numero < 2)
            continue;
        std::vector<double> champs;
        const char* p = ligne.data();
        const char* fin = p + ligne.size();
        while (p < fin)
        {
            double v = 0;
            const auto r = std::from_chars(p, fin, v);
            EXPECT_EQ(r.ec, std::errc()) << ligne;
            champs.push_back(v);
            // Steps over the one separator after each number, so "1.5,2" yields 1.5 then 2; on a
            // parse failure r.ptr equals p, so p still advances by one.
            p = r.ptr + 1;
        }
        rangees.push_back(champs);
    }
    return rangees;
}

int lanceDans(const char* executable, const fs::path& dossier, const std::string& arguments, std::string* erreurs)
{
    // The cd comes first, so erreurs.txt is written inside dossier, where the next line reads it.
    const std::string commande = "cd '" + dossier.string() + "' && '" + executable + "' " + arguments +
                                 " >/dev/null 2>erreurs.txt";
    const int statut = std::system(commande.c_str());
    *erreurs = litFichier(dossier / "erreurs.txt");
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}
