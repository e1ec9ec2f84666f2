/*
 * Provides what the reliability tests run their programs in: a private Xvfb server started with
 * -displayfd and driven through XTest, child programs started with a chosen environment, working
 * directory and standard error target, a temporary directory, and a header check of BMP files.
 * ServeurTest keeps one connection for its whole life, and attendsFenetre must find the program's
 * window before the calls that aim at it (tape, focus, demandeFermeture, pixelsRouges). Each input
 * call ends with synchronise, so the server has handled it before the next one is sent. Processus
 * reaps its child at most once through attendsFin and keeps the status, which estEnVie and signal
 * then reuse. Both classes kill and reap their process at destruction if it is still there.
 */
#include "Bureau.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>            // XGetPixel, XDestroyImage
#include <X11/extensions/XTest.h> // XTestFakeKeyEvent, XTestFakeMotionEvent, XTestFakeButtonEvent
#include <cerrno>                 // errno, EINTR
#include <csignal>                // SIGKILL
#include <cstdint>                // std::uint32_t
#include <cstdlib>                // mkdtemp, environ
#include <cstring>                // std::memcpy
#include <fcntl.h>                // open
#include <fstream>                // std::ifstream
#include <iterator>               // std::istreambuf_iterator
#include <poll.h>                 // poll: the bounded wait for Xvfb's display number
#include <sstream>                // std::ostringstream
#include <stdexcept>              // std::runtime_error
#include <sys/prctl.h>            // PR_SET_PDEATHSIG: no child outlives a killed test
#include <sys/wait.h>             // waitpid
#include <thread>                 // std::this_thread::sleep_for
#include <unistd.h>               // fork, execve, dup2, close_range

namespace
{
// Used both to recognise the program's window in attendsFenetre and as the size of the area read
// by pixelsRouges.
constexpr int cote = 500; // pixels: the programs' window
// Between two fake inputs, so that the program reads each on its own (SDL takes a release
// followed at once by a press of the same key for a key repeat).
constexpr std::chrono::milliseconds pauseEntreEvenements{30};

// Xlib's default handler ends the process; a window that goes away must only fail the call.
int ignoreErreurX(Display*, XErrorEvent*)
{
    // Returning instead of exiting lets the failed request be ignored: for example, XGetImage on a
    // vanished window then yields null, and pixelsRouges reports -1.
    return 0;
}

// Polls with WNOHANG every 10 ms rather than blocking, so that a hung child cannot hold the test
// past delai. With a delay of 0 it makes exactly one waitpid call.
std::optional<int> attendsProcessus(pid_t pid, std::chrono::milliseconds delai)
{
    const auto limite = std::chrono::steady_clock::now() + delai;
    for (;;)
    {
        int statut = 0;
        const pid_t fini = waitpid(pid, &statut, WNOHANG);
        if (fini == pid)
            return statut;
        // A waitpid error other than EINTR, such as ECHILD for a child already reaped, ends the
        // wait as if it had timed out.
        if ((fini < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= limite)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
}

void tueProcessus(pid_t pid)
{
    kill(pid, SIGKILL);
    // Reaping right after SIGKILL leaves no zombie and frees the pid.
    waitpid(pid, nullptr, 0);
}

// The display number Xvfb writes on the pipe as one line; empty if none came in 10 s.
std::string litNumero(int tube)
{
    std::string numero;
    // Ten seconds in all, checked in 100 ms poll slices, so a silent Xvfb cannot block the
    // constructor.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds{10};
    while (std::chrono::steady_clock::now() < limite)
    {
        pollfd attente{tube, POLLIN, 0};
        if (poll(&attente, 1, 100) <= 0)
            continue;
        char lu = 0;
        // A return of 0 is end of file: Xvfb exited without writing, and the parent holds no write
        // end of its own that would keep the pipe open.
        if (read(tube, &lu, 1) != 1)
            return "";
        if (lu == '\n')
            return numero;
        numero += lu;
    }
    return "";
}

std::uint32_t litMot(const std::string& octets, std::size_t position)
{
    // Little-endian, as BMP stores its fields: the bytes 0x36 0x00 0x00 0x00 give 54.
    std::uint32_t valeur = 0;
    for (std::size_t i = 0; i < 4; ++i)
        valeur |= static_cast<std::uint32_t>(static_cast<unsigned char>(octets[position + i])) << (8 * i);
    return valeur;
}
} // namespace

ServeurTest::ServeurTest()
{
    int tube[2];
    if (pipe(tube) != 0)
        throw std::runtime_error("pipe");
    pidServeur = fork();
    if (pidServeur == 0)
    {
        // Xvfb dies with the test process even if the test is killed before the destructor runs.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int neant = open("/dev/null", O_RDWR);
        // Descriptor 3 is the write end that -displayfd 3 names. The closing of descriptors from 4
        // up drops the read end and every other inherited descriptor.
        dup2(tube[1], 3);
        dup2(neant, 0);
        dup2(neant, 1);
        dup2(neant, 2);
        close_range(4, ~0U, 0);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x600x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // Closing the parent's write end here is what lets litNumero see end of file when Xvfb fails.
    close(tube[1]);
    // If fork failed, pidServeur is negative, no number is read, and the code below throws without
    // killing anything.
    const std::string numero = pidServeur > 0 ? litNumero(tube[0]) : "";
    close(tube[0]);
    if (numero.empty())
    {
        if (pidServeur > 0)
            tueProcessus(pidServeur);
        throw std::runtime_error("Xvfb did not start");
    }
    nomAffichage = ":" + numero;
    connexion = XOpenDisplay(nomAffichage.c_str());
    int evenement = 0, erreur = 0, majeure = 0, mineure = 0;
    if (connexion == nullptr || !XTestQueryExtension(connexion, &evenement, &erreur, &majeure, &mineure))
    {
        tueProcessus(pidServeur);
        throw std::runtime_error("no XTest connection to " + nomAffichage);
    }
    // The handler is installed for the whole process, not just this connection.
    XSetErrorHandler(ignoreErreurX);
}

ServeurTest::~ServeurTest()
{
    coupe();
}

const std::string& ServeurTest::nom() const
{
    return nomAffichage;
}

bool ServeurTest::attendsFenetre(std::chrono::milliseconds delai)
{
    // Cleared before the scan, so a window left from an earlier run of the program is never
    // returned.
    fenetre = 0; // a program started again opens a new window
    const auto limite = std::chrono::steady_clock::now() + delai;
    // A do-while, so even with a zero delay the tree is scanned once.
    do
    {
        Window racine = 0, parent = 0;
        Window* enfants = nullptr;
        unsigned int nombre = 0;
        if (XQueryTree(connexion, DefaultRootWindow(connexion), &racine, &parent, &enfants, &nombre))
        {
            for (unsigned int i = 0; i < nombre && fenetre == 0; ++i)
            {
                XWindowAttributes attributs;
                // Only a viewable child of the root of exactly 500 x 500 counts; the first one
                // found is taken.
                if (XGetWindowAttributes(connexion, enfants[i], &attributs) &&
                    attributs.map_state == IsViewable && attributs.width == cote && attributs.height == cote)
                    fenetre = enfants[i];
            }
            if (enfants != nullptr)
                XFree(enfants);
        }
        if (fenetre != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
    } while (std::chrono::steady_clock::now() < limite);
    return false;
}

void ServeurTest::presse(Touche touche)
{
    XTestFakeKeyEvent(connexion, XKeysymToKeycode(connexion, touche), True, CurrentTime);
    synchronise();
}

void ServeurTest::relache(Touche touche)
{
    XTestFakeKeyEvent(connexion, XKeysymToKeycode(connexion, touche), False, CurrentTime);
    synchronise();
}

void ServeurTest::tape(Touche touche)
{
    // The focus is set first so that the press reaches the program's window rather than whatever
    // the pointer is over.
    focus(true);
    presse(touche);
    relache(touche);
}

void ServeurTest::bouge(int x, int y)
{
    XTestFakeMotionEvent(connexion, DefaultScreen(connexion), x, y, CurrentTime);
    synchronise();
}

void ServeurTest::bouton(unsigned int numero, bool enfonce)
{
    XTestFakeButtonEvent(connexion, numero, enfonce ? True : False, CurrentTime);
    synchronise();
}

void ServeurTest::focus(bool surFenetre)
{
    XSetInputFocus(connexion, surFenetre ? fenetre : PointerRoot, RevertToPointerRoot, CurrentTime);
    synchronise();
}

void ServeurTest::demandeFermeture()
{
    XEvent evenement{};
    evenement.xclient.type = ClientMessage;
    evenement.xclient.window = fenetre;
    evenement.xclient.message_type = XInternAtom(connexion, "WM_PROTOCOLS", False);
    evenement.xclient.format = 32;
    evenement.xclient.data.l[0] = static_cast<long>(XInternAtom(connexion, "WM_DELETE_WINDOW", False));
    evenement.xclient.data.l[1] = CurrentTime;
    // With no event mask, the X server sends the event to the client that created the window, much
    // as a window manager would.
    XSendEvent(connexion, fenetre, False, NoEventMask, &evenement);
    synchronise();
}

long ServeurTest::pixelsRouges()
{
    XImage* image = XGetImage(connexion, fenetre, 0, 0, cote, cote, AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;
    long rouges = 0;
    for (int y = 0; y < cote; ++y)
        for (int x = 0; x < cote; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            // A pixel counts only with its red channel fully set and no green or blue at all: in a
            // 24-bit image 0xff0000 counts, while 0xfe0000 and 0xff0100 do not.
            if ((pixel & image->red_mask) == image->red_mask &&
                (pixel & (image->green_mask | image->blue_mask)) == 0)
                ++rouges;
        }
    XDestroyImage(image);
    return rouges;
}

void ServeurTest::coupe()
{
    // The connection is closed before the server is killed, and both fields are then reset, so the
    // destructor's later call does nothing.
    if (connexion != nullptr)
        XCloseDisplay(connexion);
    connexion = nullptr;
    if (pidServeur > 0)
        tueProcessus(pidServeur);
    pidServeur = -1;
}

void ServeurTest::synchronise()
{
    // XSync waits until the server has processed every queued request. The pause after it gives
    // the program time to read the event on its own.
    XSync(connexion, False);
    std::this_thread::sleep_for(pauseEntreEvenements);
}

Processus::Processus(const std::vector<std::string>& commande, const std::filesystem::path& repertoire,
                     const std::vector<std::string>& environnement, Erreurs erreurs)
    : fichier(repertoire.parent_path() / (repertoire.filename().string() + ".erreurs"))
{
    // Everything the child uses is prepared before fork: it may not allocate afterwards.
    std::vector<std::string> variables;
    // Drops each inherited variable whose name matches an entry of environnement, whether or not
    // that entry has a value. Entries with '=' are then appended. With {"DISPLAY=:5", "HOME"}, the
    // inherited DISPLAY and HOME go and DISPLAY=:5 is added.
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string texte = *variable;
        bool garde = true;
        for (const std::string& modifiee : environnement)
        {
            const std::string nomVariable = modifiee.substr(0, modifiee.find('='));
            if (texte.rfind(nomVariable + "=", 0) == 0)
                garde = false;
        }
        if (garde)
            variables.push_back(texte);
    }
    for (const std::string& modifiee : environnement)
        if (modifiee.find('=') != std::string::npos)
            variables.push_back(modifiee);
    // These pointers point into variables and mots. Those vectors must not change from here on,
    // since the child uses the pointers after fork.
    std::vector<char*> pointeurs;
    for (std::string& variable : variables)
        pointeurs.push_back(variable.data());
    pointeurs.push_back(nullptr);
    std::vector<std::string> mots = commande;
    std::vector<char*> arguments;
    for (std::string& mot : mots)
        arguments.push_back(mot.data());
    arguments.push_back(nullptr);
    const std::string dossier = repertoire.string();
    const std::string cheminErreurs = fichier.string();
    int tube[2] = {-1, -1};
    if (erreurs == Erreurs::TubeRompu && pipe(tube) != 0)
        throw std::runtime_error("pipe");

    pid = fork();
    if (pid == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A test run from a shell in the background may have inherited ignored signals.
        std::signal(SIGINT, SIG_DFL);
        // Resetting SIGPIPE matters for Erreurs::TubeRompu: a write to the broken pipe then raises
        // the signal with its default action.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL);
        const int neant = open("/dev/null", O_RDWR);
        int sortieErreurs = -1;
        if (erreurs == Erreurs::Fichier)
            sortieErreurs = open(cheminErreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        else if (erreurs == Erreurs::Pleine)
            sortieErreurs = open("/dev/full", O_WRONLY);
        else if (erreurs == Erreurs::TubeRompu)
            sortieErreurs = tube[1];
        // A failed chdir or a standard error target that cannot be opened ends the child with 127,
        // the same status as a failed execve.
        if (neant < 0 || chdir(dossier.c_str()) != 0 || (erreurs != Erreurs::Fermee && sortieErreurs < 0))
            _exit(127);
        dup2(neant, 0);
        dup2(neant, 1);
        if (erreurs == Erreurs::Fermee)
            close(2);
        else
            dup2(sortieErreurs, 2);
        // Closes the pipe's read end in the child too, so after the parent's closes nothing can
        // read from it.
        close_range(3, ~0U, 0);
        // execve does not search PATH: commande[0] must be a path to the executable.
        execve(arguments[0], arguments.data(), pointeurs.data());
        _exit(127);
    }
    // The parent needs neither end of the pipe: closing the read end leaves the pipe with no
    // reader, so the child's writes fail.
    if (erreurs == Erreurs::TubeRompu)
    {
        close(tube[0]);
        close(tube[1]);
    }
    if (pid < 0)
        throw std::runtime_error("fork");
}

Processus::~Processus()
{
    if (estEnVie())
        tueProcessus(pid);
    std::error_code ignoree;
    // The error file sits beside repertoire, not inside it, and is removed whatever the Erreurs
    // mode; a missing file is ignored.
    std::filesystem::remove(fichier, ignoree);
}

bool Processus::estEnVie()
{
    return !attendsFin(std::chrono::milliseconds{0});
}

std::optional<int> Processus::attendsFin(std::chrono::milliseconds delai)
{
    // Once reaped, the pid cannot be waited on again, so the cached status answers every later
    // call.
    if (!statut)
        statut = attendsProcessus(pid, delai);
    return statut;
}

void Processus::signal(int numero)
{
    if (estEnVie())
        kill(pid, numero);
}

std::string Processus::erreurs() const
{
    std::ifstream flux(fichier, std::ios::binary);
    std::ostringstream contenu;
    contenu << flux.rdbuf();
    return contenu.str();
}

long Processus::memoireResidente() const
{
    // "VmRSS:    1234 kB": std::stol skips the spaces after the six characters of the tag and
    // stops at " kB", giving 1234. When the file is missing or has no VmRSS line, the result is
    // -1.
    std::ifstream etat("/proc/" + std::to_string(pid) + "/status");
    std::string ligne;
    while (std::getline(etat, ligne))
        if (ligne.rfind("VmRSS:", 0) == 0)
            return std::stol(ligne.substr(6));
    return -1;
}

std::string decrisStatut(int statut)
{
    if (WIFEXITED(statut))
        return "exit " + std::to_string(WEXITSTATUS(statut));
    if (WIFSIGNALED(statut))
        return "signal " + std::to_string(WTERMSIG(statut));
    return "wait status " + std::to_string(statut);
}

DossierTemporaire::DossierTemporaire()
{
    std::string modele = (std::filesystem::temp_directory_path() / "fil_fiabilite_XXXXXX").string();
    // mkdtemp replaces the six X's in place and creates the directory, which is why the string
    // must be writable.
    if (mkdtemp(modele.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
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

// The BMP headers as SDL's writer fills them: "BM", the file size, the offset of the pixels,
// then the info header with the width, the (possibly negative) height, one plane and the depth.
std::string defautBmp(const std::filesystem::path& chemin, int largeur, int hauteur)
{
    std::ifstream flux(chemin, std::ios::binary);
    const std::string octets((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
    // 54 bytes is the 14-byte file header plus the 40-byte info header that the fields below read.
    if (octets.size() < 54 || octets.compare(0, 2, "BM") != 0)
        return "not a BMP file";
    if (litMot(octets, 2) != octets.size())
        return "size field " + std::to_string(litMot(octets, 2)) + " for a file of " +
               std::to_string(octets.size());
    const auto largeurLue = static_cast<std::int32_t>(litMot(octets, 18));
    const auto hauteurLue = static_cast<std::int32_t>(litMot(octets, 22));
    const auto profondeur = litMot(octets, 28) & 0xffffu; // 16 bits, after the 16-bit plane count
    if (largeurLue != largeur || (hauteurLue != hauteur && hauteurLue != -hauteur))
        return "picture of " + std::to_string(largeurLue) + " x " + std::to_string(hauteurLue);
    if (profondeur != 24 && profondeur != 32)
        return "depth " + std::to_string(profondeur);
    // Rows are padded to multiples of 4 bytes: 500 pixels at 24 bits give 1500 bytes, and 3 pixels
    // at 24 bits give 9, rounded up to 12.
    const std::size_t ligne = (static_cast<std::size_t>(largeur) * profondeur / 8 + 3) / 4 * 4;
    const std::size_t debut = litMot(octets, 10);
    // Only the start of the pixels plus the padded rows must fit in the file; any extra trailing
    // bytes are accepted.
    if (debut + ligne * static_cast<std::size_t>(hauteur) > octets.size())
        return "pixel rows cut short";
    return "";
}
