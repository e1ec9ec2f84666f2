#pragma once

// A private X server (Xvfb) for one test, and what a user or the system does to a program's
// window on it: read its caption and its pixels, press and release keys, move and click the
// mouse, move the focus, ask it to close, and take the server away.

#include "Image.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h> // Required for: pid_t

// Xlib's Window and KeySym, both XIDs; Xlib's header is kept out of the tests, whose macros
// (None, Bool, True, ...) clash with GoogleTest's. <X11/keysym.h>, macros only, names the keys.
using FenetreX = unsigned long;
using ToucheX = unsigned long;
struct _XDisplay;

// ":NN", a display on which no server listens (neither its socket nor its lock file exists):
// where a program must find no X server at all.
std::string trouveAffichageSansServeur();

class ServeurX
{
  public:
    // Starts Xvfb on a display number it picks itself and connects to it; throws
    // std::runtime_error when the server does not come up within a few seconds.
    ServeurX();
    // Disconnects, then stops the server (killed if it does not end within a few seconds).
    ~ServeurX();
    ServeurX(const ServeurX&) = delete;
    ServeurX& operator=(const ServeurX&) = delete;

    // ":NN", the value of DISPLAY for the programs under test.
    const std::string& nomAffichage() const;

    // The first mapped top-level window that carries a WM_NAME; there is no window manager,
    // so the program's own window is a direct child of the root. Polls until delai is over.
    std::optional<FenetreX> attendsFenetre(std::chrono::milliseconds delai);

    // The WM_NAME property's bytes, exactly as the program set them.
    std::string litTitre(FenetreX fenetre);

    // The top-left largeur x hauteur pixels of the window (its children included); empty when
    // the window cannot be read any more (closed, unmapped).
    std::optional<Image> captureFenetre(FenetreX fenetre, int largeur, int hauteur);

    // Reads the window until a picture meets the condition or delai is over; the last picture
    // read, or nothing when the window could not be read.
    std::optional<Image> attendsCapture(FenetreX fenetre, int largeur, int hauteur,
                                        const std::function<bool(const Image&)>& condition,
                                        std::chrono::milliseconds delai);
    // Reads the window until several reads in a row, spread over about a second, show the same
    // picture; that picture, or nothing when it kept changing until delai was over.
    std::optional<Image> attendsFige(FenetreX fenetre, int largeur, int hauteur, std::chrono::milliseconds delai);

    // Puts a plain window of another client over the given area of the screen (no window manager:
    // it stays where it is put), then reads back nothing until it is taken away.
    FenetreX couvre(int x, int y, int largeur, int hauteur);
    void decouvre(FenetreX cache);

    // Gives the window the input focus, then presses and releases the key.
    void appuieTouche(FenetreX fenetre, ToucheX touche);
    // A release with no press before it, as when a key held elsewhere is let go over the window.
    void relacheTouche(ToucheX touche);
    // Moves the pointer to (x, y) of the root window; the program's window sits at its origin over
    // classic SDL, not always over SDL2, which may centre it.
    void bougeSouris(int x, int y);
    // Moves the pointer to pixel (x, y) of the window, wherever the window sits.
    void bougeSourisDans(FenetreX fenetre, int x, int y);
    // Presses and releases a mouse button (1 left, 2 middle, 3 right, 4 and 5 the wheel).
    void cliqueSouris(unsigned int bouton);
    // Presses a button and keeps it down, or lets it go: a drag between the two.
    void appuieSouris(unsigned int bouton);
    void relacheSouris(unsigned int bouton);
    // The focus on the window, or given back to the root when there is none (the window loses it).
    void donneFocus(std::optional<FenetreX> fenetre);
    // The close request a window manager sends: WM_PROTOCOLS carrying WM_DELETE_WINDOW.
    void demandeFermeture(FenetreX fenetre);

    // The server goes away at once, as when it crashes: the test's connection is closed first
    // (Xlib ends a process whose server vanishes), then Xvfb is killed and reaped. Nothing may
    // be asked of the server afterwards.
    void coupe();

  private:
    // Closes the test's connection, then ends Xvfb with the signal (SIGKILL after a bound).
    void arrete(int signal);
    // Waits for the server to take the fake input, then lets the program read it.
    void synchronise();

    pid_t pidServeur = -1;          // Xvfb's process, -1 once stopped
    _XDisplay* affichage = nullptr; // the test's own connection to it
    std::string nom;                // ":NN"
};
