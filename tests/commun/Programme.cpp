#include "Programme.h"

#include <cerrno>
#include <csignal>
#include <cstdlib> // Required for: mkdtemp(), std::getenv()
#include <fcntl.h> // Required for: open()
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h> // Required for: prctl(PR_SET_PDEATHSIG), so no child outlives a killed test
#include <sys/wait.h>
#include <thread>
#include <unistd.h> // Required for: fork(), execve(), dup2(), close_range(), environ

namespace
{
// How often a bounded wait looks at the child again.
constexpr std::chrono::milliseconds intervalleAttente{10};
// How long a child may take to die of a polite signal before it gets SIGKILL.
constexpr std::chrono::milliseconds delaiArret{3000};

// True when variable ("NAME=value") is one that a change ("NAME=value" or "NAME") replaces.
bool estModifiee(const std::string& variable, const std::vector<std::string>& modifications)
{
    for (const std::string& modifiee : modifications)
    {
        if (variable.rfind(modifiee.substr(0, modifiee.find('=')) + "=", 0) == 0)
        {
            return true;
        }
    }
    return false;
}

// The test's environment with the changes made.
std::vector<std::string> prepareEnvironnement(const std::vector<std::string>& modifications)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        if (!estModifiee(*variable, modifications))
        {
            variables.emplace_back(*variable);
        }
    }
    for (const std::string& modifiee : modifications)
    {
        if (modifiee.find('=') != std::string::npos)
        {
            variables.push_back(modifiee);
        }
    }
    return variables;
}

// Pointers into textes for execve, ended by a null pointer.
std::vector<char*> pointeVers(std::vector<std::string>& textes)
{
    std::vector<char*> pointeurs;
    for (std::string& texte : textes)
    {
        pointeurs.push_back(texte.data());
    }
    pointeurs.push_back(nullptr);
    return pointeurs;
}

// What the child needs, all prepared before fork: between fork and exec it may not allocate.
struct Lancement
{
    char* const* arguments;     // the command, arguments[0] the executable
    char* const* environnement; // "NAME=value" each
    const char* repertoire;     // the working directory
    const char* fichierErreurs; // for Erreurs::Fichier
    Erreurs erreurs;            // where descriptor 2 goes
    int tubeRompu;              // the writing end of a pipe already closed at its other end
};

// The descriptor that becomes the child's standard error stream; -1 on failure or when it is
// to stay closed.
int ouvreErreurs(const Lancement& lancement)
{
    switch (lancement.erreurs)
    {
    case Erreurs::Fichier:
        return open(lancement.fichierErreurs, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    case Erreurs::Pleine:
        return open("/dev/full", O_WRONLY);
    case Erreurs::TubeRompu:
        return lancement.tubeRompu;
    case Erreurs::Fermee:
        break;
    }
    return -1;
}

// In the child between fork and exec: only async-signal-safe calls, and _exit on any failure.
[[noreturn]] void executeProgramme(const Lancement& lancement)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A test run from a shell in the background may have inherited ignored signals.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    const int neant = open("/dev/null", O_RDWR);
    const int sortieErreurs = ouvreErreurs(lancement);
    if (neant < 0 || chdir(lancement.repertoire) != 0 ||
        (lancement.erreurs != Erreurs::Fermee && sortieErreurs < 0))
    {
        _exit(127);
    }
    dup2(neant, 0);
    dup2(neant, 1);
    if (lancement.erreurs == Erreurs::Fermee)
    {
        close(2);
    }
    else
    {
        dup2(sortieErreurs, 2);
    }
    // The test's own X connection and pipes must not leak into the programs it starts.
    close_range(3, ~0U, 0);
    execve(lancement.arguments[0], lancement.arguments, lancement.environnement);
    _exit(127);
}
} // namespace

std::optional<int> attendsFinProcessus(pid_t pid, std::chrono::milliseconds delai)
{
    const auto limite = std::chrono::steady_clock::now() + delai;
    for (;;)
    {
        int statut = 0;
        const pid_t fini = waitpid(pid, &statut, WNOHANG);
        if (fini == pid)
        {
            return statut;
        }
        if ((fini < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= limite)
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

std::string decrisStatut(int statut)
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

std::string litGenreSdl(const std::string& processus)
{
    std::ifstream carte("/proc/" + processus + "/maps");
    for (std::string ligne; std::getline(carte, ligne);)
    {
        // The file mapped, its real name: libSDL-1.2.so.0.11.x for SDL 1.2, libSDL-1.2.so.1.2.x
        // for the interface over SDL2, which reports versions from 1.2.50 on.
        const std::size_t nom = ligne.rfind("/libSDL-1.2.so.");
        if (nom == std::string::npos)
        {
            continue;
        }
        const std::string version = ligne.substr(nom + std::string("/libSDL-1.2.so.").size());
        return version.rfind("0.", 0) == 0 ? "classique" : "compat";
    }
    return "";
}

std::string genreSdlAttendu()
{
    const char* genre = std::getenv("FIL_SDL");
    return genre != nullptr && std::string(genre) == "compat" ? "compat" : "classique";
}

std::vector<std::string> environnementX(const std::optional<std::string>& affichage)
{
    return {affichage ? "DISPLAY=" + *affichage : "DISPLAY", "SDL_VIDEODRIVER=x11"};
}

DossierTemporaire::DossierTemporaire()
{
    std::string modele = (std::filesystem::temp_directory_path() / "fil_tests_XXXXXX").string();
    if (mkdtemp(modele.data()) == nullptr)
    {
        throw std::runtime_error("mkdtemp a echoue");
    }
    racine = modele;
}

DossierTemporaire::~DossierTemporaire()
{
    std::error_code ignoree;
    std::filesystem::remove_all(racine, ignoree);
}

const std::filesystem::path& DossierTemporaire::chemin() const
{
    return racine;
}

Programme::Programme(const std::vector<std::string>& commande, const std::filesystem::path& repertoire,
                     const std::vector<std::string>& environnement, Erreurs erreurs)
    : travail(repertoire)
{
    std::vector<std::string> mots = commande;
    std::vector<std::string> variables = prepareEnvironnement(environnement);
    const std::vector<char*> arguments = pointeVers(mots);
    const std::vector<char*> pointeurs = pointeVers(variables);
    const std::string dossier = travail.string();
    const std::string cheminErreurs = (journal.chemin() / "erreurs").string();
    int tube[2] = {-1, -1};
    if (erreurs == Erreurs::TubeRompu && pipe(tube) != 0)
    {
        throw std::runtime_error("pipe a echoue");
    }
    pid = fork();
    if (pid == 0)
    {
        executeProgramme(
            {arguments.data(), pointeurs.data(), dossier.c_str(), cheminErreurs.c_str(), erreurs, tube[1]});
    }
    // Both ends closed here, the child holds the only writing end of a pipe nobody reads.
    if (erreurs == Erreurs::TubeRompu)
    {
        close(tube[0]);
        close(tube[1]);
    }
    if (pid < 0)
    {
        throw std::runtime_error("fork a echoue");
    }
}

Programme::~Programme()
{
    if (estEnVie())
    {
        arreteProcessus(pid, SIGKILL);
    }
}

const std::filesystem::path& Programme::repertoireTravail() const
{
    return travail;
}

std::string Programme::litErreurs() const
{
    std::ifstream fichier(journal.chemin() / "erreurs", std::ios::binary);
    std::ostringstream contenu;
    contenu << fichier.rdbuf();
    return contenu.str();
}

std::string Programme::genreSdl() const
{
    return litGenreSdl(std::to_string(pid));
}

long Programme::memoireResidente() const
{
    std::ifstream etat("/proc/" + std::to_string(pid) + "/status");
    for (std::string ligne; std::getline(etat, ligne);)
    {
        if (ligne.rfind("VmRSS:", 0) == 0)
        {
            return std::stol(ligne.substr(6));
        }
    }
    return -1;
}

bool Programme::estEnVie()
{
    return !attendsFin(std::chrono::milliseconds{0});
}

std::optional<int> Programme::attendsFin(std::chrono::milliseconds delai)
{
    if (!statut)
    {
        statut = attendsFinProcessus(pid, delai);
    }
    return statut;
}

void Programme::envoieSignal(int signal)
{
    if (estEnVie())
    {
        kill(pid, signal);
    }
}
