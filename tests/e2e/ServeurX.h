#pragma once

// A private X server (Xvfb) for one test, and what a user does to a window on it: read its
// caption and its pixels, press keys, move and click the mouse, ask it to close.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h> // Required for: pid_t
#include <vector>

// A picture read from a window or a file: one 0xRRGGBB word per pixel, rows from the top.
struct Image
{
    int largeur = 0;
    int hauteur = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t pixel(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(largeur) +
                      static_cast<std::size_t>(x)];
    }
};

bool operator==(const Image& a, const Image& b);
bool operator!=(const Image& a, const Image& b);

// Xlib's Window and KeySym, both XIDs; Xlib's header is kept out of the tests, whose macros
// (None, Bool, True, ...) clash with GoogleTest's.
using FenetreX = unsigned long;
using ToucheX = unsigned long;
struct _XDisplay;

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

    // Gives the window the input focus, then presses and releases the key.
    void appuieTouche(FenetreX fenetre, ToucheX touche);
    // Moves the pointer to (x, y) of the root window; the program's window sits at its origin.
    void bougeSouris(int x, int y);
    // Presses and releases a mouse button (1 left, 2 middle, 3 right, 4 and 5 the wheel).
    void cliqueSouris(unsigned int bouton);
    // The close request a window manager sends: WM_PROTOCOLS carrying WM_DELETE_WINDOW.
    void demandeFermeture(FenetreX fenetre);

  private:
    // Waits for the server to flush the fake input, then lets the program read it.
    void synchronise();

    pid_t pidServeur = -1;          // Xvfb's process
    _XDisplay* affichage = nullptr; // the test's own connection to it
    std::string nom;                // ":NN"
};
