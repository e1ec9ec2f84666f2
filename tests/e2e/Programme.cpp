#include "Programme.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h> // Required for: open()
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h> // Required for: prctl(PR_SET_PDEATHSIG), so no child outlives a killed test
#include <sys/wait.h>
#include <thread>
#include <unistd.h> // Required for: fork(), execve(), close_range(), environ
#include <vector>

namespace
{
// How often a bounded wait looks at the child again.
constexpr std::chrono::milliseconds intervalleAttente{10};
// How long a child may take to die of a polite signal before it gets SIGKILL.
constexpr std::chrono::milliseconds delaiArret{3000};

// A fresh directory under the system's temporary directory.
std::filesystem::path creeRepertoireTemporaire()
{
    std::string modele = (std::filesystem::temp_directory_path() / "fil_e2e_XXXXXX").string();
    if (mkdtemp(modele.data()) == nullptr)
    {
        throw std::runtime_error("mkdtemp a echoue");
    }
    return modele;
}

// The caller's environment, with DISPLAY set to affichage or removed when it is empty, and SDL
// held to its X11 driver: without an X server, SDL 1.2 would otherwise fall back to another
// driver it was built with (a text terminal, for one) and the program would run there.
std::vector<std::string> prepareEnvironnement(const std::optional<std::string>& affichage)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string texte = *variable;
        if (texte.rfind("DISPLAY=", 0) != 0 && texte.rfind("SDL_VIDEODRIVER=", 0) != 0)
        {
            variables.push_back(texte);
        }
    }
    if (affichage)
    {
        variables.push_back("DISPLAY=" + *affichage);
    }
    variables.push_back("SDL_VIDEODRIVER=x11");
    return variables;
}

// In the child between fork and exec: only async-signal-safe calls, and _exit on any failure.
[[noreturn]] void executeProgramme(const char* chemin, const char* repertoire, const char* erreurs,
                                   char* const* environnement)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int sortie = open("/dev/null", O_WRONLY);
    int fichier = open(erreurs, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int entree = open("/dev/null", O_RDONLY);
    if (sortie < 0 || fichier < 0 || entree < 0 || chdir(repertoire) != 0)
    {
        _exit(127);
    }
    dup2(entree, 0);
    dup2(sortie, 1);
    dup2(fichier, 2);
    fermeDescripteursDepuis(3);
    char* const arguments[] = {const_cast<char*>(chemin), nullptr};
    execve(chemin, arguments, environnement);
    _exit(127);
}
} // namespace

std::optional<int> attendsFinProcessus(pid_t pid, std::chrono::milliseconds delai)
{
    const auto limite = std::chrono::steady_clock::now() + delai;
    for (;;)
    {
        int statut = 0;
        pid_t fini = waitpid(pid, &statut, WNOHANG);
        if (fini == pid)
        {
            return statut;
        }
        if (fini < 0 && errno != EINTR)
        {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= limite)
        {
            return std::nullopt;
        }
        std::this_thread::sleep_for(intervalleAttente);
    }
}

void arreteProcessus(pid_t pid, int signal)
{
    kill(pid, signal);
    if (!attendsFinProcessus(pid, delaiArret))
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

std::string decritStatut(int statut)
{
    std::ostringstream texte;
    if (WIFEXITED(statut))
    {
        texte << "exit " << WEXITSTATUS(statut);
    }
    else if (WIFSIGNALED(statut))
    {
        texte << "signal " << WTERMSIG(statut);
    }
    else
    {
        texte << "wait status " << statut;
    }
    return texte.str();
}

void fermeDescripteursDepuis(int premier)
{
    close_range(static_cast<unsigned int>(premier), ~0U, 0);
}

Programme::Programme(const std::string& chemin, const std::optional<std::string>& affichage)
    : racine(creeRepertoireTemporaire()), travail(racine / "travail"), fichierErreurs(racine / "erreurs.txt")
{
    std::filesystem::create_directory(travail);
    // Everything the child needs is prepared before fork: it may not allocate afterwards.
    const std::string cheminTravail = travail.string();
    const std::string cheminErreurs = fichierErreurs.string();
    std::vector<std::string> variables = prepareEnvironnement(affichage);
    std::vector<char*> environnement;
    for (std::string& variable : variables)
    {
        environnement.push_back(variable.data());
    }
    environnement.push_back(nullptr);
    pidProgramme = fork();
    if (pidProgramme < 0)
    {
        std::filesystem::remove_all(racine);
        throw std::runtime_error("fork a echoue");
    }
    if (pidProgramme == 0)
    {
        executeProgramme(chemin.c_str(), cheminTravail.c_str(), cheminErreurs.c_str(), environnement.data());
    }
}

Programme::~Programme()
{
    if (estEnVie())
    {
        arreteProcessus(pidProgramme, SIGKILL);
    }
    std::error_code ignoree;
    std::filesystem::remove_all(racine, ignoree);
}

pid_t Programme::pid() const
{
    return pidProgramme;
}

const std::filesystem::path& Programme::repertoireTravail() const
{
    return travail;
}

std::string Programme::litErreurs() const
{
    std::ifstream fichier(fichierErreurs, std::ios::binary);
    std::ostringstream contenu;
    contenu << fichier.rdbuf();
    return contenu.str();
}

bool Programme::estEnVie()
{
    if (!statut)
    {
        statut = attendsFinProcessus(pidProgramme, std::chrono::milliseconds{0});
    }
    return !statut;
}

std::optional<int> Programme::attendsFin(std::chrono::milliseconds delai)
{
    if (!statut)
    {
        statut = attendsFinProcessus(pidProgramme, delai);
    }
    return statut;
}

void Programme::envoieSignal(int signal)
{
    if (estEnVie())
    {
        kill(pidProgramme, signal);
    }
}
