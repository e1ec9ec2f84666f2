// The window's platform calls in the browser, where emscripten's SDL 1.2 draws into the page's
// canvas. That SDL has no event filter and cannot write a BMP; and its
// lock and unlock copy the whole canvas out of and back into the program's memory, with a pass
// over every pixel's alpha each way, which made up most of the page's work per frame. Here the
// surface is locked once and stays so: each frame is drawn in the program's memory and put on
// the canvas in one copy.

#include "Fenetre.h"

#include <SDL.h>        // SDL_LockSurface, SDL_GetRGB
#include <algorithm>    // std::fill_n, std::min, std::max
#include <cstdio>       // std::FILE, std::fopen, std::fwrite
#include <emscripten.h> // EM_JS

// Puts the rectangle (x, y, l, h) of largeur x hauteur pixels (4 bytes each, red first, opaque)
// on the canvas, straight from the program's memory, and tells the page that a frame was shown.
EM_JS(void, montrePixelsCanevas, (const void* pixels, int largeur, int hauteur, int x, int y, int l, int h), {
    var octets = new Uint8ClampedArray(HEAPU8.buffer, pixels, largeur * hauteur * 4);
    Module['canvas'].getContext('2d').putImageData(new ImageData(octets, largeur, hauteur), 0, 0, x, y, l, h);
    if (Module['imageMontree'])
        Module['imageMontree']();
});

// Offers the file nom of the program's file system as a download, then removes it: the page's
// own handler when it has one, a plain link otherwise.
EM_JS(void, proposeFichier, (const char* nom), {
    var chemin = UTF8ToString(nom);
    var contenu = new Blob([FS.readFile(chemin)], {type : 'image/bmp'});
    FS.unlink(chemin);
    if (Module['proposeFichier'])
        return Module['proposeFichier'](chemin, contenu);
    var lien = document.createElement('a');
    lien.href = URL.createObjectURL(contenu);
    lien.download = chemin;
    lien.click();
});

// Many laptop keyboards have no Delete key: on the page Backspace reaches the program as Delete.
EM_JS(void, traiteRetourArriereCommeSuppr, (), { SDL.keyCodes[8] = 127; });

namespace
{
// The part of the canvas that a frame changes: the rectangle holding every pixel that is not
// the background, in this frame or the one before. The browser then copies and repaints that
// part only, a fraction of the window for most chains.
struct Rectangle
{
    int gauche, haut, droite, bas; // bounds, right and bottom excluded; empty when gauche >= droite
};

// The rectangle holding every pixel of the surface that is not the background.
Rectangle trouvePartieTracee(const SDL_Surface* ecran, Uint32 couleurFond)
{
    Rectangle r{ecran->w, ecran->h, 0, 0};
    for (int y = 0; y < ecran->h; ++y)
    {
        const Uint32* ligne =
            reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(ecran->pixels) + y * ecran->pitch);
        int x = 0;
        while (x < ecran->w && ligne[x] == couleurFond)
            ++x;
        if (x == ecran->w)
            continue;
        int fin = ecran->w;
        while (ligne[fin - 1] == couleurFond)
            --fin;
        r = {std::min(r.gauche, x), std::min(r.haut, y), std::max(r.droite, fin), y + 1};
    }
    return r;
}

Rectangle reunis(const Rectangle& a, const Rectangle& b)
{
    if (a.gauche >= a.droite)
        return b;
    if (b.gauche >= b.droite)
        return a;
    return {std::min(a.gauche, b.gauche), std::min(a.haut, b.haut), std::max(a.droite, b.droite),
            std::max(a.bas, b.bas)};
}

// A BMP row holds 3 bytes per pixel padded to a multiple of 4; the rows of the widest window
// that a snapshot is taken of fit this buffer.
constexpr int largeurMaxImage = 4096;

// Little-endian fields of a BMP header.
void ecrisMot16(unsigned char* destination, unsigned valeur)
{
    destination[0] = static_cast<unsigned char>(valeur & 0xFFu);
    destination[1] = static_cast<unsigned char>((valeur >> 8) & 0xFFu);
}

void ecrisMot32(unsigned char* destination, unsigned valeur)
{
    ecrisMot16(destination, valeur & 0xFFFFu);
    ecrisMot16(destination + 2, valeur >> 16);
}

// The file and info headers of an uncompressed 24-bit BMP, as the desktop's SDL writes them.
void prepareEntete(unsigned char* entete, int largeur, int hauteur, unsigned tailleLigne)
{
    const unsigned tailleImage = tailleLigne * static_cast<unsigned>(hauteur);
    std::fill_n(entete, 54, static_cast<unsigned char>(0));
    entete[0] = 'B';
    entete[1] = 'M';
    ecrisMot32(entete + 2, 54 + tailleImage);
    ecrisMot32(entete + 10, 54);
    ecrisMot32(entete + 14, 40);
    ecrisMot32(entete + 18, static_cast<unsigned>(largeur));
    ecrisMot32(entete + 22, static_cast<unsigned>(hauteur));
    ecrisMot16(entete + 26, 1);
    ecrisMot16(entete + 28, 24);
    ecrisMot32(entete + 34, tailleImage);
}

// Rows bottom-up, each pixel blue, green, red.
bool ecrisPixels(std::FILE* fichier, SDL_Surface* ecran, unsigned tailleLigne)
{
    unsigned char ligneBmp[largeurMaxImage * 3 + 3] = {}; // one row of the snapshot being written
    for (int y = ecran->h - 1; y >= 0; --y)
    {
        const Uint32* source = reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(ecran->pixels) +
                                                               y * ecran->pitch);
        for (int x = 0; x < ecran->w; ++x)
        {
            Uint8 rouge = 0, vert = 0, bleu = 0;
            SDL_GetRGB(source[x], ecran->format, &rouge, &vert, &bleu);
            ligneBmp[3 * x] = bleu;
            ligneBmp[3 * x + 1] = vert;
            ligneBmp[3 * x + 2] = rouge;
        }
        if (std::fwrite(ligneBmp, 1, tailleLigne, fichier) != tailleLigne)
            return false;
    }
    return true;
}
} // namespace

void filtreEvenements()
{
    traiteRetourArriereCommeSuppr();
}

// The page's SDL queues the mouse's events, and the finger's as the mouse's, whatever the filter:
// nothing to let through.
void laisseVenirSouris()
{
}

int commenceImage(EtatFenetre* etat, SDL_Surface* ecran, Uint32 fond)
{
    if (ecran->pixels == nullptr && SDL_LockSurface(ecran) < 0)
    {
        std::fprintf(stderr, "Impossible de verrouiller l'ecran: %s\n", SDL_GetError());
        return -1;
    }
    std::fill_n(static_cast<Uint32*>(ecran->pixels), ecran->h * ecran->pitch / 4, fond);
    if (fond != etat->couleurFond)
    {
        // A new background changes every pixel.
        *etat = EtatFenetre{fond, 0, 0, ecran->w, ecran->h};
    }
    return 0;
}

void termineImage(EtatFenetre*, SDL_Surface*)
{
}

void montreImage(EtatFenetre* etat, SDL_Surface* ecran)
{
    const Rectangle tracee = trouvePartieTracee(ecran, etat->couleurFond);
    const Rectangle change = reunis(tracee, Rectangle{etat->gauche, etat->haut, etat->droite, etat->bas});
    *etat = EtatFenetre{etat->couleurFond, tracee.gauche, tracee.haut, tracee.droite, tracee.bas};
    // An empty rectangle (a frame all background, after one all background) copies nothing.
    montrePixelsCanevas(ecran->pixels, ecran->w, ecran->h, change.gauche, change.haut,
                        std::max(change.droite - change.gauche, 0), std::max(change.bas - change.haut, 0));
}

int enregistreImage(SDL_Surface* ecran, const char* nom)
{
    if (ecran->pixels == nullptr || ecran->w > largeurMaxImage)
        return -1;
    const unsigned tailleLigne = (static_cast<unsigned>(ecran->w) * 3 + 3) / 4 * 4;
    unsigned char entete[54];
    prepareEntete(entete, ecran->w, ecran->h, tailleLigne);
    std::FILE* fichier = std::fopen(nom, "wb");
    if (fichier == nullptr)
        return -1;
    const bool ecrit = std::fwrite(entete, 1, sizeof entete, fichier) == sizeof entete &&
                       ecrisPixels(fichier, ecran, tailleLigne);
    if (std::fclose(fichier) != 0 || !ecrit)
        return -1;
    proposeFichier(nom);
    return 0;
}
