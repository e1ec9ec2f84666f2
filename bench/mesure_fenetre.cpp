// Measures one program in its real window, driving it from outside as a user would: starts it,
// presses Enter, watches the window for a while of animation, presses Enter again, watches the
// pause, presses Escape and waits for the end. Prints one line of the table of
// scripts/perf-window.sh:
//   frames per second while animating, counted from the program's drawings of the window, and
//   how many of those frames changed its pixels (a slow swing may draw the same picture twice);
//   the longest interval between two frames;
//   how long the chain moved (less than the whole watch when it ran away and the program
//   paused by itself; the pause is then measured in that pause, without pressing Enter);
//   red frames (a late frame turns the wire red, and it stays red for the rest of the run);
//   the process's processor time per wall-clock second, animating and paused;
//   the process's peak resident memory and its exit status.
//
// The window is read only when the X server reports that it was drawn into (Damage), through
// shared memory (XShm), so that watching costs the machine next to nothing.
//
// Usage: mesure_fenetre <program> [animation seconds = 20] [pause seconds = 5] [-- program's arguments]
//        mesure_fenetre --entete      prints the table's heading
//        mesure_fenetre --plancher [seconds = 5]
//            the processor time per wall-clock second of a process that only sleeps 10 ms at a
//            time, as SDL 1.2's SDL_WaitEvent does between two looks at the event queue, and the
//            longest overrun of those sleeps (a frame is late when the program wakes about
//            40 ms later than it asked)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <csignal>        // kill, SIGKILL
#include <cstdint>        // std::uint32_t, std::uint64_t
#include <cstdio>         // std::printf, std::fprintf, std::fopen
#include <cstdlib>        // std::atof
#include <cstring>        // std::strstr, std::strcmp
#include <ctime>          // clock_gettime
#include <dirent.h>       // opendir, readdir: the process's threads
#include <spawn.h>        // posix_spawn
#include <sys/ipc.h>      // IPC_PRIVATE, IPC_CREAT
#include <sys/resource.h> // struct rusage: the peak resident memory
#include <sys/select.h>   // select: waiting on the X connection with a deadline
#include <sys/shm.h>      // shmget, shmat
#include <sys/wait.h>     // wait4
#include <unistd.h>       // sysconf

extern char** environ;

namespace
{
const char* const extraitTitre = "[ECHAP]->Quitter"; // start of the programs' window caption
constexpr double delaiFenetre = 10.0;                // s allowed for the window to appear
constexpr double delaiFin = 5.0;                     // s allowed for the program to end after Escape
constexpr double reposAvantMesure = 1.0;             // s left for the first frame before Enter
constexpr double transitionPause = 0.5;              // s after Enter not counted in the pause's figures
constexpr double immobiliteArret = 1.0;              // s without a change that means the chain stopped

// X errors are expected once the program has closed its window; they must not end the watch.
int ignoreErreur(Display*, XErrorEvent*)
{
    return 0;
}

struct Fenetres
{
    Window cadre;  // the top-level window that carries the caption and takes the keys
    Window dessin; // the window that the program draws into (the cadre itself or a child of it)
};

// What the watch of one phase saw.
struct Observation
{
    long images;              // frames: drawings of the whole window by the program
    long changements;         // of those, frames whose pixels differ from the previous frame's
    long rouges;              // of those, frames where the wire is red
    double premier;           // s: time of the first frame, since the phase began
    double dernier;           // s: time of the last frame
    double dernierChangement; // s: time of the last frame that changed the pixels, -1 if none
    double premierRouge;      // s: time of the first red frame, -1 if none
    double ecartMax;          // s: longest interval between two frames
};

double maintenant()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor time of every thread of the process, in seconds: the scheduler's own count, in
// nanoseconds, where the kernel keeps it; otherwise user plus system time in clock ticks.
double tempsProcesseur(pid_t pid)
{
    char chemin[64];
    std::snprintf(chemin, sizeof chemin, "/proc/%d/task", static_cast<int>(pid));
    double total = 0.0;
    bool toutLu = true;
    if (DIR* dossier = opendir(chemin))
    {
        while (dirent* entree = readdir(dossier))
        {
            if (entree->d_name[0] == '.')
                continue;
            char fichier[sizeof chemin + sizeof entree->d_name + 16];
            std::snprintf(fichier, sizeof fichier, "%s/%s/schedstat", chemin, entree->d_name);
            unsigned long long ns = 0;
            FILE* f = std::fopen(fichier, "r");
            if (f == nullptr || std::fscanf(f, "%llu", &ns) != 1)
                toutLu = false;
            if (f != nullptr)
                std::fclose(f);
            total += static_cast<double>(ns) * 1e-9;
        }
        closedir(dossier);
    }
    if (toutLu && total > 0.0)
        return total;
    std::snprintf(chemin, sizeof chemin, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(chemin, "r");
    if (f == nullptr)
        return 0.0;
    unsigned long utime = 0;
    unsigned long stime = 0;
    // Fields 14 and 15; the name (field 2) is in parentheses and may hold blanks.
    const int lus =
        std::fscanf(f, "%*d (%*[^)]) %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    std::fclose(f);
    return lus == 2 ? static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK)) : 0.0;
}

bool porteTitre(Display* d, Window w)
{
    char* nom = nullptr;
    if (XFetchName(d, w, &nom) == 0 || nom == nullptr)
        return false;
    const bool trouve = std::strstr(nom, extraitTitre) != nullptr;
    XFree(nom);
    return trouve;
}

// The drawing window: the largest viewable child of the captioned window, or the window itself.
Window chercheDessin(Display* d, Window cadre)
{
    Window racine = 0;
    Window parent = 0;
    Window* enfants = nullptr;
    unsigned int nombre = 0;
    Window dessin = cadre;
    long surface = 0;
    if (XQueryTree(d, cadre, &racine, &parent, &enfants, &nombre) != 0)
    {
        for (unsigned int i = 0; i < nombre; ++i)
        {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, enfants[i], &a) != 0 && a.map_state == IsViewable &&
                static_cast<long>(a.width) * a.height > surface)
            {
                surface = static_cast<long>(a.width) * a.height;
                dessin = enfants[i];
            }
        }
        if (enfants != nullptr)
            XFree(enfants);
    }
    return dessin;
}

bool chercheFenetres(Display* d, Fenetres* f)
{
    Window racine = 0;
    Window parent = 0;
    Window* enfants = nullptr;
    unsigned int nombre = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &racine, &parent, &enfants, &nombre) == 0)
        return false;
    bool trouve = false;
    for (unsigned int i = 0; i < nombre && !trouve; ++i)
    {
        XWindowAttributes a;
        if (porteTitre(d, enfants[i]) && XGetWindowAttributes(d, enfants[i], &a) != 0 &&
            a.map_state == IsViewable)
        {
            f->cadre = enfants[i];
            f->dessin = chercheDessin(d, enfants[i]);
            trouve = true;
        }
    }
    if (enfants != nullptr)
        XFree(enfants);
    return trouve;
}

void appuie(Display* d, const Fenetres& f, KeySym touche)
{
    XSetInputFocus(d, f.cadre, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(d, touche);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

// The window's pixels through shared memory, and what is read from them.
struct Image
{
    XImage* image;
    XShmSegmentInfo segment;
    std::uint64_t empreinte; // hash of the last content seen
};

bool prepareImage(Display* d, Window w, Image* im)
{
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) == 0)
        return false;
    im->image =
        XShmCreateImage(d, a.visual, static_cast<unsigned int>(a.depth), ZPixmap, nullptr, &im->segment,
                        static_cast<unsigned int>(a.width), static_cast<unsigned int>(a.height));
    if (im->image == nullptr || im->image->bits_per_pixel != 32)
        return false;
    const std::size_t taille =
        static_cast<std::size_t>(im->image->bytes_per_line) * static_cast<std::size_t>(a.height);
    im->segment.shmid = shmget(IPC_PRIVATE, taille, IPC_CREAT | 0600);
    if (im->segment.shmid < 0)
        return false;
    im->segment.shmaddr = im->image->data = static_cast<char*>(shmat(im->segment.shmid, nullptr, 0));
    im->segment.readOnly = False;
    if (XShmAttach(d, &im->segment) == 0)
        return false;
    XSync(d, False);
    shmctl(im->segment.shmid, IPC_RMID, nullptr); // freed once both sides have detached
    im->empreinte = 0;
    return true;
}

// Reads the window; returns whether its content changed since the last read and, in *rouge,
// whether it holds a pure red pixel (the red wire).
bool litImage(Display* d, Window w, Image* im, bool* rouge)
{
    if (XShmGetImage(d, w, im->image, 0, 0, AllPlanes) == 0)
        return false;
    const unsigned long masqueRouge = im->image->red_mask;
    const unsigned long masqueVert = im->image->green_mask;
    const unsigned long masqueBleu = im->image->blue_mask;
    std::uint64_t empreinte = 1469598103934665603ull; // FNV-1a over the 32-bit pixels
    *rouge = false;
    for (int y = 0; y < im->image->height; ++y)
    {
        const auto* ligne =
            reinterpret_cast<const std::uint32_t*>(im->image->data + y * im->image->bytes_per_line);
        for (int x = 0; x < im->image->width; ++x)
        {
            const unsigned long p = ligne[x];
            empreinte = (empreinte ^ p) * 1099511628211ull;
            if ((p & masqueRouge) == masqueRouge && (p & (masqueVert | masqueBleu)) == 0)
                *rouge = true;
        }
    }
    const bool change = empreinte != im->empreinte;
    im->empreinte = empreinte;
    return change;
}

// Watches the window until the deadline, reading it each time the server reports that the
// program drew into it. One frame is one drawing request (SDL_Flip puts the whole window at
// once); the server may split its damage into several reports, the last of which says that no
// more follow.
Observation observe(Display* d, Window w, int evenementDegats, Image* im, double duree)
{
    Observation o = {0, 0, 0, -1.0, -1.0, -1.0, -1.0, 0.0};
    const double debut = maintenant();
    const double fin = debut + duree;
    for (;;)
    {
        while (XPending(d) > 0)
        {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != evenementDegats + XDamageNotify ||
                reinterpret_cast<const XDamageNotifyEvent*>(&e)->more != False)
                continue;
            const double t = maintenant() - debut;
            ++o.images;
            if (o.dernier >= 0.0 && t - o.dernier > o.ecartMax)
                o.ecartMax = t - o.dernier;
            o.premier = o.premier < 0.0 ? t : o.premier;
            o.dernier = t;
            bool rouge = false;
            if (litImage(d, w, im, &rouge))
            {
                ++o.changements;
                o.dernierChangement = t;
            }
            if (rouge)
            {
                ++o.rouges;
                o.premierRouge = o.premierRouge < 0.0 ? t : o.premierRouge;
            }
        }
        const double reste = fin - maintenant();
        if (reste <= 0.0)
            return o;
        fd_set lecture;
        FD_ZERO(&lecture);
        FD_SET(ConnectionNumber(d), &lecture);
        timeval attente;
        attente.tv_sec = static_cast<long>(reste);
        attente.tv_usec = static_cast<long>((reste - static_cast<double>(attente.tv_sec)) * 1e6);
        select(ConnectionNumber(d) + 1, &lecture, nullptr, nullptr, &attente);
    }
}

void imprimeEntete()
{
    std::printf("%-13s %6s %6s %7s %7s %9s %9s %10s %9s %6s\n", "program", "fps", "frames", "changed",
                "moved", "red", "cpu anim", "cpu pause", "peak RSS", "status");
}

// Processor time per wall-clock second of this process while it sleeps 10 ms at a time, and
// the longest time a sleep overran: how late the machine wakes a program that asked to be woken.
int mesurePlancher(double duree)
{
    const pid_t moi = getpid();
    const double p0 = tempsProcesseur(moi);
    const double t0 = maintenant();
    double retardMax = 0.0;
    for (double avant = t0; avant - t0 < duree;)
    {
        usleep(10000);
        const double apres = maintenant();
        retardMax = apres - avant - 0.010 > retardMax ? apres - avant - 0.010 : retardMax;
        avant = apres;
    }
    std::printf("a process that only sleeps 10 ms at a time: %.3f%% of one core; longest overrun of a sleep: "
                "%.1f ms\n",
                100.0 * (tempsProcesseur(moi) - p0) / (maintenant() - t0), 1e3 * retardMax);
    return 0;
}

const char* nomCourt(const char* chemin)
{
    const char* barre = std::strrchr(chemin, '/');
    return barre != nullptr ? barre + 1 : chemin;
}

int echoue(const char* message, pid_t pid)
{
    std::fprintf(stderr, "mesure_fenetre: %s\n", message);
    if (pid > 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--entete") == 0)
    {
        imprimeEntete();
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--plancher") == 0)
        return mesurePlancher(argc > 2 ? std::atof(argv[2]) : 5.0);
    if (argc < 2)
    {
        std::fprintf(stderr,
                     "usage: mesure_fenetre <program> [animation s] [pause s] [-- program's arguments...]\n"
                     "       mesure_fenetre --entete | --plancher [s]\n");
        return 2;
    }
    // The program's own arguments follow "--"; argv[argc] is the null that ends them.
    int separateur = 2;
    while (separateur < argc && std::strcmp(argv[separateur], "--") != 0)
        ++separateur;
    const double dureeAnimation = separateur > 2 ? std::atof(argv[2]) : 20.0;
    const double dureePause = separateur > 3 ? std::atof(argv[3]) : 5.0;
    char* sansArguments[] = {argv[1], nullptr};
    char** arguments = sansArguments;
    if (separateur < argc)
    {
        argv[separateur] = argv[1];
        arguments = argv + separateur;
    }

    Display* d = XOpenDisplay(nullptr);
    int evenementDegats = 0;
    int erreurDegats = 0;
    int inutile = 0;
    if (d == nullptr || !XDamageQueryExtension(d, &evenementDegats, &erreurDegats) ||
        !XShmQueryExtension(d) || !XTestQueryExtension(d, &inutile, &inutile, &inutile, &inutile))
        return echoue("needs an X display with the Damage, MIT-SHM and XTEST extensions", 0);
    XSetErrorHandler(ignoreErreur);

    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, arguments, environ) != 0)
        return echoue("cannot start the program", 0);

    Fenetres f = {0, 0};
    const double limite = maintenant() + delaiFenetre;
    while (!chercheFenetres(d, &f))
    {
        if (maintenant() > limite || waitpid(pid, nullptr, WNOHANG) == pid)
            return echoue("the program's window did not appear", pid);
        usleep(20000);
    }
    Image im;
    if (!prepareImage(d, f.dessin, &im))
        return echoue("cannot read the window through shared memory", pid);
    const Damage degats = XDamageCreate(d, f.dessin, XDamageReportRawRectangles);
    observe(d, f.dessin, evenementDegats, &im, reposAvantMesure); // the first frame, at rest

    appuie(d, f, XK_Return);
    const double processeur0 = tempsProcesseur(pid);
    const double t0 = maintenant();
    const Observation animation = observe(d, f.dessin, evenementDegats, &im, dureeAnimation);
    const double processeur1 = tempsProcesseur(pid);
    const double t1 = maintenant();

    // A chain that ran away (or a failed solve) leaves the program in a pause of its own:
    // Enter would then end it, so the pause is measured in that one.
    const bool arrete = animation.dernierChangement < dureeAnimation - immobiliteArret;
    if (!arrete)
        appuie(d, f, XK_Return);
    observe(d, f.dessin, evenementDegats, &im, transitionPause);
    const double processeur2 = tempsProcesseur(pid);
    const double t2 = maintenant();
    const Observation pause = observe(d, f.dessin, evenementDegats, &im, dureePause - transitionPause);
    const double processeur3 = tempsProcesseur(pid);
    const double t3 = maintenant();
    XDamageDestroy(d, degats);
    XShmDetach(d, &im.segment);
    XSync(d, False);

    appuie(d, f, XK_Escape);
    int statut = 0;
    rusage usage;
    const double limiteFin = maintenant() + delaiFin;
    pid_t fini = 0;
    while ((fini = wait4(pid, &statut, WNOHANG, &usage)) == 0 && maintenant() < limiteFin)
        usleep(10000);
    if (fini != pid)
        return echoue("the program did not end after Escape", pid);

    const double fps =
        animation.images >= 2 && animation.dernier > animation.premier
            ? static_cast<double>(animation.images - 1) / (animation.dernier - animation.premier)
            : 0.0;
    char rouges[32];
    if (animation.rouges > 0)
        std::snprintf(rouges, sizeof rouges, "%ld@%.1fs", animation.rouges, animation.premierRouge);
    else
        std::snprintf(rouges, sizeof rouges, "0");
    char etat[16];
    if (WIFEXITED(statut))
        std::snprintf(etat, sizeof etat, "%d", WEXITSTATUS(statut));
    else
        std::snprintf(etat, sizeof etat, "sig%d", WTERMSIG(statut));
    char bouge[16];
    std::snprintf(bouge, sizeof bouge, "%.1f s",
                  animation.dernierChangement > 0.0 ? animation.dernierChangement : 0.0);
    std::printf("%-13s %6.2f %6ld %7ld %4.0f ms %7s %9s %8.2f%% %8.3f%% %7.1f MB %6s%s\n", nomCourt(argv[1]),
                fps, animation.images, animation.changements, 1e3 * animation.ecartMax, bouge, rouges,
                100.0 * (processeur1 - processeur0) / (t1 - t0),
                100.0 * (processeur3 - processeur2) / (t3 - t2),
                static_cast<double>(usage.ru_maxrss) / 1024.0, etat,
                arrete             ? "  (the chain stopped by itself: runaway or failed solve)"
                : pause.images > 0 ? "  (the window was drawn during the pause)"
                                   : "");
    XDestroyImage(im.image);
    shmdt(im.segment.shmaddr);
    XCloseDisplay(d);
    return 0;
}
