#include "ServeurX.h"

#include "Programme.h" // Required for: arreteProcessus()

#include <X11/Xatom.h>
#include <X11/Xutil.h>            // Required for: XGetPixel(), XDestroyImage(), XTextProperty
#include <X11/extensions/XTest.h> // Required for: the fake key, motion and button events
#include <csignal>
#include <fcntl.h>
#include <filesystem> // Required for: the sockets and lock files of the displays in use
#include <poll.h>     // Required for: poll(), the bounded wait for Xvfb's display number
#include <stdexcept>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace
{
// The server's screen: larger than the 500 x 500 window and than fil's 1000 x 500 with its energy
// plot (a window is read only where it lies on the screen), wide enough for that plot whether the
// window opened at the left edge (SDL 1.2) or centred (SDL 1.2 over SDL2, which widens it from
// where it stands), 24-bit colour so that SDL gets the 32-bit pixels it asks for.
const char* const ecranServeur = "2048x600x24";
// How long Xvfb may take to report the display it picked.
constexpr std::chrono::milliseconds delaiDemarrage{10000};
// Left between the steps of a fake input, so that the program reads every event on its own
// (SDL takes a release followed at once by a press of the same key as a key repeat).
constexpr std::chrono::milliseconds delaiEntreEvenements{40};
// How often a search for the window, or a read waiting for a picture, looks again.
constexpr std::chrono::milliseconds intervalleRecherche{20};
// A picture counts as frozen when this many reads in a row, this far apart, are the same: over a
// second, far longer than a frame (40 ms) even on a busy machine.
constexpr int lecturesFige = 5;
constexpr std::chrono::milliseconds intervalleFige{250};

// Xlib's default error handler ends the process; a window that disappears while the test reads
// it must only make that read fail.
int ignoreErreurX(Display*, XErrorEvent*)
{
    return 0;
}

// In the child: Xvfb writes the display number it chose on descriptor 3, then serves.
[[noreturn]] void executeServeur(int tube)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // /dev/null may itself land on descriptor 3: the standard ones take it before the pipe
    // replaces it there. The other way round, Xvfb's messages about the displays it found taken
    // would go down the pipe and be read as its display number.
    const int neant = open("/dev/null", O_RDWR);
    if (neant < 0 || dup2(neant, 0) < 0 || dup2(neant, 1) < 0 || dup2(neant, 2) < 0 || dup2(tube, 3) < 0)
    {
        _exit(127);
    }
    // The test's other descriptors must not stay open as long as the server.
    close_range(4, ~0U, 0);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", ecranServeur,
           static_cast<char*>(nullptr));
    _exit(127);
}

// The display number Xvfb writes as one line; empty if nothing came within the delay.
std::string litNumeroAffichage(int tube)
{
    std::string numero;
    const auto limite = std::chrono::steady_clock::now() + delaiDemarrage;
    while (std::chrono::steady_clock::now() < limite)
    {
        pollfd attente{tube, POLLIN, 0};
        if (poll(&attente, 1, 100) <= 0)
        {
            continue;
        }
        char lu = 0;
        if (read(tube, &lu, 1) != 1)
        {
            return "";
        }
        if (lu == '\n')
        {
            return numero;
        }
        numero += lu;
    }
    return "";
}

// Bit position of the lowest set bit of a colour mask.
int trouveDecalage(unsigned long masque)
{
    int decalage = 0;
    while (masque != 0 && (masque & 1UL) == 0)
    {
        masque >>= 1;
        ++decalage;
    }
    return decalage;
}

// True for a mapped window that carries a WM_NAME, the caption a program sets on its window.
bool estFenetreTitree(Display* affichage, Window fenetre)
{
    XWindowAttributes attributs;
    XTextProperty titre{};
    const bool titree = XGetWindowAttributes(affichage, fenetre, &attributs) &&
                        attributs.map_state == IsViewable && XGetWMName(affichage, fenetre, &titre) &&
                        titre.value != nullptr;
    if (titre.value != nullptr)
    {
        XFree(titre.value);
    }
    return titree;
}

// The first titled child of the root, if any at this moment.
std::optional<Window> chercheFenetre(Display* affichage)
{
    Window racine = 0, parent = 0;
    Window* enfants = nullptr;
    unsigned int nombre = 0;
    std::optional<Window> trouvee;
    if (XQueryTree(affichage, DefaultRootWindow(affichage), &racine, &parent, &enfants, &nombre))
    {
        for (unsigned int i = 0; i < nombre && !trouvee; ++i)
        {
            if (estFenetreTitree(affichage, enfants[i]))
            {
                trouvee = enfants[i];
            }
        }
    }
    if (enfants != nullptr)
    {
        XFree(enfants);
    }
    return trouvee;
}
} // namespace

std::string trouveAffichageSansServeur()
{
    // Far above the lowest free numbers that Xvfb takes for the tests' own servers, so that none
    // of them is likely to start there meanwhile.
    for (int numero = 90;; ++numero)
    {
        const std::string texte = std::to_string(numero);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + texte) &&
            !std::filesystem::exists("/tmp/.X" + texte + "-lock"))
        {
            return ":" + texte;
        }
    }
}

ServeurX::ServeurX()
{
    int tube[2];
    if (pipe(tube) != 0)
    {
        throw std::runtime_error("pipe a echoue");
    }
    pidServeur = fork();
    if (pidServeur == 0)
    {
        close(tube[0]);
        executeServeur(tube[1]);
    }
    close(tube[1]);
    if (pidServeur < 0)
    {
        close(tube[0]);
        throw std::runtime_error("fork a echoue");
    }
    const std::string numero = litNumeroAffichage(tube[0]);
    close(tube[0]);
    if (numero.empty())
    {
        arrete(SIGTERM);
        throw std::runtime_error("Xvfb n'a pas annonce d'affichage");
    }
    nom = ":" + numero;
    affichage = XOpenDisplay(nom.c_str());
    int evenement = 0, erreur = 0, majeure = 0, mineure = 0;
    if (affichage == nullptr || !XTestQueryExtension(affichage, &evenement, &erreur, &majeure, &mineure))
    {
        arrete(SIGTERM);
        throw std::runtime_error("pas de connexion avec XTest a " + nom);
    }
    XSetErrorHandler(ignoreErreurX);
}

ServeurX::~ServeurX()
{
    arrete(SIGTERM);
}

const std::string& ServeurX::nomAffichage() const
{
    return nom;
}

std::optional<FenetreX> ServeurX::attendsFenetre(std::chrono::milliseconds delai)
{
    const auto limite = std::chrono::steady_clock::now() + delai;
    std::optional<Window> trouvee = chercheFenetre(affichage);
    while (!trouvee && std::chrono::steady_clock::now() < limite)
    {
        std::this_thread::sleep_for(intervalleRecherche);
        trouvee = chercheFenetre(affichage);
    }
    return trouvee;
}

std::string ServeurX::litTitre(FenetreX fenetre)
{
    XTextProperty titre{};
    std::string texte;
    if (XGetWMName(affichage, fenetre, &titre) && titre.value != nullptr)
    {
        texte.assign(reinterpret_cast<const char*>(titre.value), titre.nitems);
        XFree(titre.value);
    }
    return texte;
}

std::optional<Image> ServeurX::captureFenetre(FenetreX fenetre, int largeur, int hauteur)
{
    XImage* lue = XGetImage(affichage, fenetre, 0, 0, static_cast<unsigned int>(largeur),
                            static_cast<unsigned int>(hauteur), AllPlanes, ZPixmap);
    if (lue == nullptr)
    {
        return std::nullopt;
    }
    const int decalageRouge = trouveDecalage(lue->red_mask);
    const int decalageVert = trouveDecalage(lue->green_mask);
    const int decalageBleu = trouveDecalage(lue->blue_mask);
    Image image{largeur, hauteur, {}};
    image.pixels.reserve(static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur));
    for (int y = 0; y < hauteur; ++y)
    {
        for (int x = 0; x < largeur; ++x)
        {
            const unsigned long valeur = XGetPixel(lue, x, y);
            const unsigned long rouge = (valeur & lue->red_mask) >> decalageRouge;
            const unsigned long vert = (valeur & lue->green_mask) >> decalageVert;
            const unsigned long bleu = (valeur & lue->blue_mask) >> decalageBleu;
            image.pixels.push_back(static_cast<std::uint32_t>((rouge << 16) | (vert << 8) | bleu));
        }
    }
    XDestroyImage(lue);
    return image;
}

std::optional<Image> ServeurX::attendsCapture(FenetreX fenetre, int largeur, int hauteur,
                                              const std::function<bool(const Image&)>& condition,
                                              std::chrono::milliseconds delai)
{
    const auto limite = std::chrono::steady_clock::now() + delai;
    std::optional<Image> lue = captureFenetre(fenetre, largeur, hauteur);
    while (lue && !condition(*lue) && std::chrono::steady_clock::now() < limite)
    {
        std::this_thread::sleep_for(intervalleRecherche);
        lue = captureFenetre(fenetre, largeur, hauteur);
    }
    return lue;
}

std::optional<Image> ServeurX::attendsFige(FenetreX fenetre, int largeur, int hauteur,
                                           std::chrono::milliseconds delai)
{
    const auto limite = std::chrono::steady_clock::now() + delai;
    std::optional<Image> precedente = captureFenetre(fenetre, largeur, hauteur);
    int identiques = 1;
    while (precedente && identiques < lecturesFige && std::chrono::steady_clock::now() < limite)
    {
        std::this_thread::sleep_for(intervalleFige);
        std::optional<Image> lue = captureFenetre(fenetre, largeur, hauteur);
        if (!lue)
        {
            return std::nullopt;
        }
        identiques = *lue == *precedente ? identiques + 1 : 1;
        precedente = std::move(lue);
    }
    return identiques >= lecturesFige ? precedente : std::nullopt;
}

FenetreX ServeurX::couvre(int x, int y, int largeur, int hauteur)
{
    const int ecran = DefaultScreen(affichage);
    XSetWindowAttributes attributs{};
    attributs.override_redirect = True;
    attributs.background_pixel = BlackPixel(affichage, ecran);
    const Window cache = XCreateWindow(affichage, DefaultRootWindow(affichage), x, y,
                                       static_cast<unsigned int>(largeur), static_cast<unsigned int>(hauteur), 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributs);
    XMapRaised(affichage, cache);
    synchronise();
    return cache;
}

void ServeurX::decouvre(FenetreX cache)
{
    XDestroyWindow(affichage, cache);
    synchronise();
}

void ServeurX::appuieTouche(FenetreX fenetre, ToucheX touche)
{
    const KeyCode code = XKeysymToKeycode(affichage, touche);
    if (code == 0)
    {
        throw std::runtime_error("touche absente du clavier du serveur");
    }
    XSetInputFocus(affichage, fenetre, RevertToPointerRoot, CurrentTime);
    XTestFakeKeyEvent(affichage, code, True, CurrentTime);
    synchronise();
    XTestFakeKeyEvent(affichage, code, False, CurrentTime);
    synchronise();
}

void ServeurX::relacheTouche(ToucheX touche)
{
    const KeyCode code = XKeysymToKeycode(affichage, touche);
    if (code == 0)
    {
        throw std::runtime_error("touche absente du clavier du serveur");
    }
    XTestFakeKeyEvent(affichage, code, False, CurrentTime);
    synchronise();
}

void ServeurX::bougeSouris(int x, int y)
{
    XTestFakeMotionEvent(affichage, DefaultScreen(affichage), x, y, CurrentTime);
    synchronise();
}

void ServeurX::bougeSourisDans(FenetreX fenetre, int x, int y)
{
    int racineX = x;
    int racineY = y;
    Window enfant = 0;
    XTranslateCoordinates(affichage, fenetre, DefaultRootWindow(affichage), x, y, &racineX, &racineY, &enfant);
    bougeSouris(racineX, racineY);
}

void ServeurX::cliqueSouris(unsigned int bouton)
{
    appuieSouris(bouton);
    relacheSouris(bouton);
}

void ServeurX::appuieSouris(unsigned int bouton)
{
    XTestFakeButtonEvent(affichage, bouton, True, CurrentTime);
    synchronise();
}

void ServeurX::relacheSouris(unsigned int bouton)
{
    XTestFakeButtonEvent(affichage, bouton, False, CurrentTime);
    synchronise();
}

void ServeurX::donneFocus(std::optional<FenetreX> fenetre)
{
    XSetInputFocus(affichage, fenetre ? *fenetre : PointerRoot, RevertToPointerRoot, CurrentTime);
    synchronise();
}

void ServeurX::demandeFermeture(FenetreX fenetre)
{
    XEvent evenement{};
    evenement.xclient.type = ClientMessage;
    evenement.xclient.window = fenetre;
    evenement.xclient.message_type = XInternAtom(affichage, "WM_PROTOCOLS", False);
    evenement.xclient.format = 32;
    evenement.xclient.data.l[0] = static_cast<long>(XInternAtom(affichage, "WM_DELETE_WINDOW", False));
    evenement.xclient.data.l[1] = CurrentTime;
    XSendEvent(affichage, fenetre, False, NoEventMask, &evenement);
    synchronise();
}

void ServeurX::coupe()
{
    arrete(SIGKILL);
}

void ServeurX::arrete(int signal)
{
    if (affichage != nullptr)
    {
        XCloseDisplay(affichage);
        affichage = nullptr;
    }
    if (pidServeur > 0)
    {
        arreteProcessus(pidServeur, signal);
        pidServeur = -1;
    }
}

void ServeurX::synchronise()
{
    XSync(affichage, False);
    std::this_thread::sleep_for(delaiEntreEvenements);
}
