// fil_carte: the flip-time map of a chain over a grid of starts of two rods' angles, computed on
// every core (and, built as fil_carte_mpi, on every process of an MPI job), written as a .npy
// file that reads back exactly, and drawn as a PNG picture by outils/trace_carte.py.

#include "CarteFichiers.h"    // ecritNpy, the resume file
#include "CarteOptions.h"     // lisOptionsCarte, parametresCarte, decritCarte, commandeFil
#include "CarteRepartition.h" // demarreRepartition, calculeTuiles, ...
#include "TexteVisible.h"     // texteVisible: paths quoted on one line

#include <cerrno>  // errno, EPIPE
#include <climits> // PATH_MAX
#include <csignal> // std::signal, std::raise, SIGPIPE
#include <cstdlib> // realpath
#include <chrono>  // the run's time and the bar's
#include <cstdio>  // std::printf, std::fprintf
#include <cstring> // std::strerror
#include <spawn.h> // posix_spawn: the plot command, without a shell
#include <string>
#include <sys/mman.h> // memfd_create: the plot command's error stream
#include <sys/stat.h> // stat, lstat
#include <sys/wait.h> // waitpid
#include <thread>     // std::thread::hardware_concurrency
#include <unistd.h>   // isatty, access, readlink, unlink, pread, lseek
#include <vector>

extern char** environ;

#ifndef FIL_PYTHON
#define FIL_PYTHON "/usr/bin/python3"
#endif
#ifndef FIL_SCRIPT_CARTE
#define FIL_SCRIPT_CARTE "trace_carte.py"
#endif

namespace
{
constexpr int statutFait = 0;
constexpr int statutMauvaiseUtilisationCarte = statutMauvaiseUtilisation; // 64, as fil
constexpr int statutEnTravers = 73;   // a finished map or another computation's resume file (EX_CANTCREAT)
constexpr int statutSortieCarte = 74; // a file could not be written or read (EX_IOERR)
// Where the package installs the plot command, from the program's folder.
constexpr const char* scriptInstalle = "/../share/fil-pendulaire/trace_carte.py";

using Horloge = std::chrono::steady_clock;

OptionsCarte options;              // the command line's choices
ParametresCarte parametres;        // the map they make
std::vector<double> carte;         // the writing process's map, row 0 first
std::vector<unsigned char> faites; // one byte per tile: 1 once in the map
Reprise reprise;                   // the resume file
int pixelsAFaire = 0;              // pixels that this run computes
int pixelsFaits = 0;               // of them, those finished
Horloge::time_point debut;         // the start of the computation
Horloge::time_point dernierDessin; // the progress bar's last drawing
bool barreAffichee = false;        // the bar is on the terminal's last line
bool carteEcrite = false;          // the writing process has written the map
std::string cheminNpy;             // the map's file: --npy, or the regular file its link leads to
bool repriseEnEchec = false;       // a tile could not be written: said once, whichever thread comes next

void ecritDuree(char* texte, std::size_t taille, double secondes)
{
    if (secondes >= 3600)
        std::snprintf(texte, taille, "%d h %02d min", static_cast<int>(secondes / 3600),
                      static_cast<int>(secondes / 60) % 60);
    else if (secondes >= 60)
        std::snprintf(texte, taille, "%d min %02d s", static_cast<int>(secondes / 60),
                      static_cast<int>(secondes) % 60);
    else
        std::snprintf(texte, taille, "%d s", static_cast<int>(secondes));
}

// The progress bar, on a terminal only: the share of this run's pixels done and, from the pace so
// far, the time left.
void dessineBarre()
{
    if (::isatty(STDERR_FILENO) != 1 || pixelsAFaire == 0)
        return;
    const Horloge::time_point maintenant = Horloge::now();
    if (barreAffichee && maintenant - dernierDessin < std::chrono::milliseconds(250))
        return;
    dernierDessin = maintenant;
    const double part = static_cast<double>(pixelsFaits) / pixelsAFaire;
    const double ecoule = std::chrono::duration<double>(maintenant - debut).count();
    char reste[32] = "...";
    if (pixelsFaits > 0)
        ecritDuree(reste, sizeof reste, ecoule * (1.0 - part) / part);
    char barre[41];
    for (int k = 0; k < 40; ++k)
        barre[k] = k < static_cast<int>(part * 40) ? '#' : '.';
    barre[40] = '\0';
    std::fprintf(stderr, "\r[%s] %3d %%, %s left   ", barre, static_cast<int>(part * 100), reste);
    std::fflush(stderr);
    barreAffichee = true;
}

void effaceBarre()
{
    if (barreAffichee)
        std::fprintf(stderr, "\r%70s\r", "");
    barreAffichee = false;
}

// A finished tile: into the map, then into the resume file, to the disk.
int tuileFinie(int indice, const double* valeurs, int pixels)
{
    if (repriseEnEchec)
        return -1;
    placeTuile(&parametres, indice, valeurs, carte.data());
    faites[static_cast<std::size_t>(indice)] = 1;
    if (ajouteTuile(&reprise, indice, valeurs, pixels) != 0)
    {
        repriseEnEchec = true;
        effaceBarre();
        std::fprintf(stderr, "fil_carte: cannot write %s: %s; the tiles finished so far are kept there.\n",
                     texteVisible(reprise.chemin.c_str()).c_str(), std::strerror(errno));
        return -1;
    }
    pixelsFaits += pixels;
    return 0;
}

// Shell words for a command printed to be copied: a word with other characters than these is
// quoted, in single quotes ('it'\''s'), or, when it holds a control character (a line end, an
// escape), in the $'...' quotes of bash and zsh, where texteVisible's \n and \x1b stand for
// those characters: the command stays on one line and pastes back the same bytes.
std::string motShell(const std::string& mot)
{
    if (!mot.empty() && mot.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                              "_-+=.,/:%@") == std::string::npos)
        return mot;
    const bool controle = texteVisible(mot.c_str(), mot.size()) != mot;
    std::string cite = controle ? "$'" : "'";
    for (char c : mot)
    {
        if (controle && (c == '\\' || c == '\''))
            cite += std::string("\\") + c;
        else if (controle)
            cite += texteVisible(&c, 1);
        else
            cite += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return cite + "'";
}

std::string ligneCommande(const std::vector<std::string>& mots)
{
    std::string ligne;
    for (const std::string& m : mots)
        ligne += (ligne.empty() ? "" : " ") + motShell(m);
    return ligne;
}

// What went to the standard output (--help, --version, --pixel, the map's last lines) must have
// reached it: a full or closed output gives one line and 74, as fil. A pipe whose reader has gone
// ends the program quietly by SIGPIPE, as the tools of a pipeline do.
int verifieSortieStandard()
{
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return statutFait;
    const int erreur = errno;
    if (erreur == EPIPE)
    {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    std::fprintf(stderr, "fil_carte: cannot write to the standard output: %s.\n", std::strerror(erreur));
    return statutSortieCarte;
}

// --pixel: the start of one pixel and fil's commands that run it.
int ecritPixel()
{
    const int i = options.pixelX, j = options.pixelY;
    std::printf(
        "# Pixel %d,%d: rod %d starts at %s degrees, rod %d at %s degrees, from the downward vertical.\n", i,
        j, options.tigeX + 1, enTexte(angleColonne(&parametres, i)).c_str(), options.tigeY + 1,
        enTexte(angleRangee(&parametres, j)).c_str());
    std::vector<std::string> fenetre{"fil"}, csv{"fil"};
    for (const std::string& m : commandeFil(&options, &parametres, i, j, false))
        fenetre.push_back(m);
    for (const std::string& m : commandeFil(&options, &parametres, i, j, true))
        csv.push_back(m);
    std::printf("# In the window:\n%s\n", ligneCommande(fenetre).c_str());
    if (options.mesure == MesureCarte::Lyapunov)
        std::printf("# The single run whose largest Lyapunov exponent is the pixel (lyap_1 of the last row of its "
                    "--lyapunov-csv):\n%s\n",
                    ligneCommande(csv).c_str());
    else
        std::printf(
            "# Every step as CSV; the pixel is the time of the first row where |theta_k + pi/2| > pi for a "
            "rod k:\n%s\n",
            ligneCommande(csv).c_str());
    return verifieSortieStandard();
}

bool existe(const char* chemin, struct stat* etat)
{
    return ::stat(chemin, etat) == 0;
}

// A path quoted in a message (texteVisible).
std::string vu(const std::string& chemin)
{
    return texteVisible(chemin.c_str(), chemin.size());
}

// An output's path must name a regular file, or nothing yet: a FIFO or a device is never written
// to (nor, with --overwrite, replaced: as root, /dev/full would go), a folder never replaced. A
// link is followed to its file, whose path goes in *reel; one that leads nowhere is refused, as
// fil --video refuses it, since writing beside it would replace the link. 0, or the status after
// the message.
int verifieFichier(const char* quoi, const char* chemin, std::string* reel)
{
    struct stat etat;
    struct stat lien;
    const bool present = existe(chemin, &etat);
    const bool lienSeul = !present && ::lstat(chemin, &lien) == 0;
    if ((present && !S_ISREG(etat.st_mode)) || lienSeul)
    {
        std::fprintf(stderr,
                     "fil_carte: cannot write %s to %s: it is %s; %s is written to a regular file only.\n", quoi,
                     vu(chemin).c_str(),
                     lienSeul ? "a link that leads nowhere"
                              : (S_ISDIR(etat.st_mode) ? "a directory" : "not a regular file"),
                     quoi);
        return statutSortieCarte;
    }
    // Only a link is replaced by its file's path: other paths stay as the user wrote them, in the
    // messages too.
    char tampon[PATH_MAX];
    const bool estLien = ::lstat(chemin, &lien) == 0 && S_ISLNK(lien.st_mode);
    *reel = estLien && ::realpath(chemin, tampon) != nullptr ? tampon : chemin;
    return statutFait;
}

// The picture's folder must take a file before hours of computing are spent, and the picture
// itself be a regular file or a new name.
int verifiePng()
{
    if (options.png == nullptr)
        return statutFait;
    std::string png;
    if (verifieFichier("the picture", options.png, &png) != statutFait)
        return statutSortieCarte;
    std::string dossier(png);
    const std::size_t barre = dossier.rfind('/');
    dossier = barre == std::string::npos ? "." : (barre == 0 ? "/" : dossier.substr(0, barre));
    struct stat etat;
    const bool present = existe(dossier.c_str(), &etat);
    if (present && S_ISDIR(etat.st_mode) && ::access(dossier.c_str(), W_OK) == 0)
        return statutFait;
    if (present && S_ISDIR(etat.st_mode))
        std::fprintf(stderr, "fil_carte: cannot write the picture %s: %s (folder %s).\n", vu(options.png).c_str(),
                     std::strerror(errno), vu(dossier).c_str());
    else
        std::fprintf(stderr, "fil_carte: cannot write the picture %s: no folder %s to write in.\n",
                     vu(options.png).c_str(), vu(dossier).c_str());
    return statutSortieCarte;
}

// Before the map's memory is taken (2 GiB at 16384 x 16384): the outputs are files that may be
// written, and no finished map is in the way.
int verifieSorties()
{
    int statut = verifiePng();
    if (statut == statutFait)
        statut = verifieFichier("the map", options.npy, &cheminNpy);
    const std::string cheminReprise = cheminNpy + suffixeReprise;
    struct stat etat;
    if (statut == statutFait && ::lstat(cheminReprise.c_str(), &etat) == 0 && !S_ISREG(etat.st_mode))
    {
        std::fprintf(stderr, "fil_carte: cannot use the resume file %s: it is not a regular file.\n",
                     vu(cheminReprise).c_str());
        statut = statutSortieCarte;
    }
    const bool repriseExiste = ::lstat(cheminReprise.c_str(), &etat) == 0;
    if (statut == statutFait && !repriseExiste && existe(cheminNpy.c_str(), &etat) && !options.remplace)
    {
        std::fprintf(stderr, "fil_carte: %s exists; a finished map is only replaced with --overwrite.\n",
                     vu(options.npy).c_str());
        statut = statutEnTravers;
    }
    return statut;
}

// The writing process's side of the start, once verifieSorties has passed: a finished map that
// --overwrite replaces removed, the resume file opened or created, the tiles it holds put in the
// map.
int prepareSorties(const std::string& description)
{
    struct stat etat;
    const std::string cheminReprise = cheminNpy + suffixeReprise;
    if (!existe(cheminReprise.c_str(), &etat) && existe(cheminNpy.c_str(), &etat) &&
        ::unlink(cheminNpy.c_str()) != 0)
    {
        std::fprintf(stderr, "fil_carte: cannot replace %s: %s.\n", vu(options.npy).c_str(), std::strerror(errno));
        return statutSortieCarte;
    }
    std::string raison;
    IssueReprise issue =
        ouvreReprise(&reprise, cheminNpy.c_str(), description, &parametres, carte.data(), faites.data(), &raison);
    if (issue == IssueReprise::Autre && options.remplace)
    {
        fermeReprise(&reprise, true);
        issue = ouvreReprise(&reprise, cheminNpy.c_str(), description, &parametres, carte.data(), faites.data(),
                             &raison);
    }
    if (issue == IssueReprise::Autre)
    {
        std::fprintf(stderr,
                     "fil_carte: %s was left by another computation (%s); finish that map with its own "
                     "command, or start this one over with --overwrite.\n",
                     vu(reprise.chemin).c_str(), vu(raison).c_str());
        fermeReprise(&reprise, false);
        return statutEnTravers;
    }
    if (issue == IssueReprise::Erreur)
    {
        std::fprintf(stderr, "fil_carte: cannot write %s: %s.\n", vu(reprise.chemin).c_str(), std::strerror(errno));
        fermeReprise(&reprise, false);
        return statutSortieCarte;
    }
    return statutFait;
}

// The plot command, installed beside the program or in the source tree.
std::string scriptTrace()
{
    char chemin[4096];
    const ssize_t n = ::readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n > 0)
    {
        std::string dossier(chemin, static_cast<std::size_t>(n));
        dossier = dossier.substr(0, dossier.rfind('/'));
        const std::string installe = dossier + scriptInstalle;
        if (::access(installe.c_str(), R_OK) == 0)
            return installe;
    }
    return FIL_SCRIPT_CARTE;
}

// The picture's path: --png's, or the map's with .png for .npy.
std::string cheminPng()
{
    if (options.png != nullptr)
        return options.png;
    std::string chemin(options.npy);
    const std::string npy = ".npy";
    if (chemin.size() > npy.size() && chemin.compare(chemin.size() - npy.size(), npy.size(), npy) == 0)
        chemin.erase(chemin.size() - npy.size());
    return chemin + ".png";
}

std::vector<std::string> commandeTrace()
{
    std::vector<std::string> c{FIL_PYTHON, scriptTrace(), options.npy, "--png", cheminPng()};
    for (const std::string& m : optionsTrace(&options))
        c.push_back(m);
    return c;
}

// The command that writes the map's page to explore (outils/voir_carte.py, beside the plot
// command): a click on a start gives its fil commands.
std::vector<std::string> commandeExploration()
{
    std::string script = scriptTrace();
    const std::size_t nom = script.rfind("trace_carte.py");
    script = nom == std::string::npos ? "voir_carte.py" : script.substr(0, nom) + "voir_carte.py";
    std::vector<std::string> c{FIL_PYTHON, script, options.npy};
    for (const std::string& m : optionsTrace(&options))
        c.push_back(m);
    return c;
}

// The last line that the plot command wrote on its error stream (a Python traceback ends on its
// exception, "PermissionError: [Errno 13] Permission denied: 'm.png'"), or "".
std::string derniereLigne(int fd)
{
    char texte[512];
    const off_t taille = ::lseek(fd, 0, SEEK_END);
    const off_t depuis = taille > static_cast<off_t>(sizeof texte) ? taille - static_cast<off_t>(sizeof texte) : 0;
    const ssize_t lus = taille > 0 ? ::pread(fd, texte, sizeof texte, depuis) : 0;
    std::string ligne(texte, lus > 0 ? static_cast<std::size_t>(lus) : 0);
    while (!ligne.empty() && (ligne.back() == '\n' || ligne.back() == ' '))
        ligne.pop_back();
    return ligne.substr(ligne.rfind('\n') == std::string::npos ? 0 : ligne.rfind('\n') + 1);
}

// Runs the plot command, its error stream kept aside so that a failure is one line of ours with
// its reason rather than its traceback.
int tracePng()
{
    const std::vector<std::string> c = commandeTrace();
    std::vector<char*> argv;
    for (const std::string& m : c)
        argv.push_back(const_cast<char*>(m.c_str()));
    argv.push_back(nullptr);
    const int journal = ::memfd_create("trace_carte", MFD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (journal >= 0)
        posix_spawn_file_actions_adddup2(&actions, journal, STDERR_FILENO);
    pid_t pid = 0;
    int statut = 0;
    const int erreur = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    const bool fait =
        erreur == 0 && ::waitpid(pid, &statut, 0) == pid && WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    const std::string raison = erreur != 0 ? std::strerror(erreur) : (journal >= 0 ? derniereLigne(journal) : "");
    if (journal >= 0)
        ::close(journal);
    if (fait)
        return statutFait;
    std::fprintf(stderr, "fil_carte: the picture %s could not be drawn by %s (%s; it needs Debian's "
                         "python3-matplotlib); the map %s is written.\n",
                 vu(options.png).c_str(), ligneCommande(c).c_str(), vu(raison).c_str(), vu(options.npy).c_str());
    return statutSortieCarte;
}


void patiente()
{
    dessineBarre();
}

// The computation and the map's writing, on every process; only the writing process has outputs.
int calculeCarte(bool ecrit)
{
    const int processus = processusSurCetteMachine();
    const unsigned coeurs = std::thread::hardware_concurrency();
    int fils = options.fils;
    if (fils == 0)
        fils = coeurs > 0 && static_cast<int>(coeurs) > processus ? static_cast<int>(coeurs) / processus : 1;
    debut = Horloge::now();
    const TravailCarte travail{&parametres, fils, faites.data(), tuileFinie, patiente};
    const int calcul = calculeTuiles(&travail);
    if (!ecrit)
        return statutFait;
    effaceBarre();
    if (calcul != 0)
    {
        fermeReprise(&reprise, false);
        return statutSortieCarte;
    }
    if (ecritNpy(cheminNpy.c_str(), carte.data(), parametres.largeur, parametres.hauteur) != 0)
    {
        std::fprintf(stderr,
                     "fil_carte: cannot write the map to %s: %s; the resume file %s keeps its tiles.\n",
                     vu(options.npy).c_str(), std::strerror(errno), vu(reprise.chemin).c_str());
        fermeReprise(&reprise, false);
        return statutSortieCarte;
    }
    if (fermeReprise(&reprise, true) != 0)
        std::fprintf(stderr, "fil_carte: %s is written, but %s could not be removed: %s.\n",
                     vu(options.npy).c_str(), vu(reprise.chemin).c_str(), std::strerror(errno));
    const double secondes = std::chrono::duration<double>(Horloge::now() - debut).count();
    std::printf("%s: %d x %d starts, %.1f s on %d thread(s) x %d process(es)%s\n", vu(options.npy).c_str(),
                parametres.largeur, parametres.hauteur, secondes, fils, nombreProcessus(),
                pixelsAFaire < parametres.largeur * parametres.hauteur ? " (resumed)" : "");
    if (options.png == nullptr)
        std::printf("Picture: %s\n", ligneCommande(commandeTrace()).c_str());
    std::printf("Explore: %s\n", ligneCommande(commandeExploration()).c_str());
    carteEcrite = true;
    return verifieSortieStandard();
}

// The writing process's set-up: the outputs, then the count of pixels left to compute.
int prepareEcriture()
{
    int statut = verifieSorties();
    if (statut != statutFait)
        return statut;
    const std::size_t pixels =
        static_cast<std::size_t>(parametres.largeur) * static_cast<std::size_t>(parametres.hauteur);
    carte.assign(pixels, jamaisBasculee);
    faites.assign(static_cast<std::size_t>(nombreTuiles(&parametres)), 0);
    statut = prepareSorties(decritCarte(&options, &parametres));
    if (statut != statutFait)
        return statut;
    pixelsAFaire = 0;
    for (int k = 0; k < nombreTuiles(&parametres); ++k)
        if (faites[static_cast<std::size_t>(k)] == 0)
        {
            const Tuile t = decoupeTuile(&parametres, k);
            pixelsAFaire += t.largeur * t.hauteur;
        }
    return statutFait;
}

int lanceCarte(int argc, char* argv[], int rang)
{
    const bool ecrit = rang == 0;
    // The other processes read the same command line and keep quiet about it.
    std::FILE* silence = ecrit ? nullptr : std::fopen("/dev/null", "w");
    std::FILE* sortie = ecrit ? stdout : silence;
    std::FILE* erreurs = ecrit ? stderr : silence;
    const IssueOptions issue = lisOptionsCarte(argc, argv, &options, sortie, erreurs);
    if (silence != nullptr)
        std::fclose(silence);
    if (issue == IssueOptions::Erreur)
        return statutMauvaiseUtilisationCarte;
    if (issue != IssueOptions::Lancer)
        return ecrit ? verifieSortieStandard() : statutFait;
    parametres = parametresCarte(&options);
    if (options.pixel)
        return ecrit ? ecritPixel() : statutFait;
    const int statut = partageStatut(ecrit ? prepareEcriture() : statutFait);
    if (statut != statutFait)
        return statut;
    return calculeCarte(ecrit);
}
} // namespace

int main(int argc, char* argv[])
{
    const int rang = demarreRepartition(&argc, &argv);
    int statut = lanceCarte(argc, argv, rang);
    termineRepartition();
    // After MPI's end: the plot command is a process of its own.
    if (carteEcrite && options.png != nullptr && statut == 0)
        statut = tracePng();
    return statut;
}
