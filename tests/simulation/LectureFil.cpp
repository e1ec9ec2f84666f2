/*
 * Runs fil's option reader on a test's arguments with its standard output and error stream sent to
 * temporary files, then reads both files back into a Lecture.
 */
#include "LectureFil.h"

#include <cstdio>

namespace
{
// Everything a stream received, read back from its temporary file.
std::string contenu(std::FILE* flux)
{
    std::string texte;
    // The writes left the stream's position at its end; rewinding lets the loop read from the
    // first byte.
    std::rewind(flux);
    for (int c = std::fgetc(flux); c != EOF; c = std::fgetc(flux))
        texte += static_cast<char>(c);
    std::fclose(flux);
    return texte;
}
} // namespace

Lecture lis(const std::vector<std::string>& arguments)
{
    // "fil" fills argv[0] as the program's name, so the test's arguments start at argv[1].
    std::vector<const char*> argv{"fil"};
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    Lecture l{};
    std::FILE* sortie = std::tmpfile();
    std::FILE* erreurs = std::tmpfile();
    l.issue = lisOptions(static_cast<int>(argv.size()), argv.data(), &l.options, sortie, erreurs);
    l.sortie = contenu(sortie);
    l.erreurs = contenu(erreurs);
    return l;
}

std::string enLigne(const std::vector<std::string>& arguments)
{
    std::string ligne;
    // A space goes only between arguments: {"-n", "3"} gives "-n 3".
    for (const std::string& a : arguments)
        ligne += (ligne.empty() ? "" : " ") + a;
    return ligne;
}
