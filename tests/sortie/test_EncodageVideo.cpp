#include "EncodageVideo.h"

#include <cstdio>  // popen, std::remove
#include <cstdlib> // setenv, getenv
#include <fstream> // std::ifstream
#include <gtest/gtest.h>
#include <string> // std::string
#include <vector> // std::vector

namespace
{
constexpr int largeur = 64;
constexpr int hauteur = 48;

std::string sortieDe(const std::string& commande)
{
    std::string texte;
    FILE* p = popen(commande.c_str(), "r");
    if (p == nullptr)
        return texte;
    char morceau[4096];
    size_t n;
    while ((n = fread(morceau, 1, sizeof morceau, p)) > 0)
        texte.append(morceau, n);
    pclose(p);
    return texte;
}

// The surface of a window: 32 bits, red in the third byte of each pixel.
SDL_Surface* surface()
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, largeur, hauteur, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
}

// Frame k: a gradient that differs in every pixel and channel, and from one frame to the next.
void peint(SDL_Surface* s, int k)
{
    for (int y = 0; y < hauteur; ++y)
    {
        Uint32* ligne = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < largeur; ++x)
            ligne[x] = SDL_MapRGB(s->format, static_cast<Uint8>(4 * x + k), static_cast<Uint8>(5 * y),
                                  static_cast<Uint8>(x * y + 7 * k));
    }
}

// The red, green and blue bytes of each pixel of the surface, row after row.
std::string rvb(SDL_Surface* s)
{
    std::string octets;
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
        {
            Uint8 r, g, b;
            SDL_GetRGB(reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x], s->format, &r, &g,
                       &b);
            octets += static_cast<char>(r);
            octets += static_cast<char>(g);
            octets += static_cast<char>(b);
        }
    return octets;
}

int encode(const std::string& chemin, int images, std::string* premiere)
{
    SDL_Surface* s = surface();
    int resultat = ouvreVideo(chemin.c_str(), largeur, hauteur, 25);
    for (int k = 0; k < images && resultat == 0; ++k)
    {
        peint(s, k);
        if (k == 0)
            *premiere = rvb(s);
        resultat = ajouteImageVideo(s);
    }
    if (resultat == 0)
        resultat = fermeVideo();
    SDL_FreeSurface(s);
    return resultat;
}
} // namespace

// Each format: the decoder reads back the frame count and size; the lossless one gives back
// the first frame's pixels exactly.
TEST(EncodageVideo, LesImagesSontToutesDansLeFichier)
{
    for (const char* extension : {".mkv", ".mp4", ".gif"})
    {
        SCOPED_TRACE(extension);
        const std::string chemin = ::testing::TempDir() + "video" + extension;
        std::string premiere;
        ASSERT_EQ(encode(chemin, 7, &premiere), 0);
        EXPECT_EQ(sortieDe("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                           "stream=width,height,nb_read_frames -of csv=p=0 '" + chemin + "'"),
                  "64,48,7\n");
        if (std::string(extension) == ".mkv")
        {
            const std::string decodee =
                sortieDe("ffmpeg -v error -i '" + chemin + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
            EXPECT_TRUE(decodee == premiere) << "the first frame decodes to other pixels";
        }
        std::remove(chemin.c_str());
    }
}

TEST(EncodageVideo, LesEchecsSontSignales)
{
    struct Cas
    {
        const char* nom;
        std::string chemin;
        const char* path; // the PATH the encoder is looked up in
        const char* message;
    };
    const std::string dossier = ::testing::TempDir();
    const Cas cas[] = {
        {"extension inconnue", dossier + "video.avi", nullptr,
         "Video: extension de {} inconnue; possibles: .mp4, .gif, .mkv\n"},
        {"dossier absent", "/dossier-absent/video.mp4", nullptr,
         "Video: impossible d'ouvrir {}: No such file or directory\n"},
        {"pas d'encodeur", dossier + "sans-encodeur.mp4", "/dossier-absent",
         "Video: impossible de lancer ffmpeg (No such file or directory); installez-le (paquet Debian ffmpeg)\n"},
    };
    const std::string pathAvant = std::getenv("PATH");
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        if (c.path != nullptr)
            setenv("PATH", c.path, 1);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ouvreVideo(c.chemin.c_str(), largeur, hauteur, 25), -1);
        std::string attendu = c.message;
        if (attendu.find("{}") != std::string::npos)
            attendu.replace(attendu.find("{}"), 2, c.chemin);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), attendu);
        EXPECT_EQ(fermeVideo(), -1);
        EXPECT_FALSE(std::ifstream(c.chemin).good()) << "no file is left behind";
        setenv("PATH", pathAvant.c_str(), 1);
        std::remove(c.chemin.c_str());
    }
}

// A frame of another size than announced is refused before anything reaches the encoder.
TEST(EncodageVideo, UneImageDUneAutreTailleEstRefusee)
{
    const std::string chemin = ::testing::TempDir() + "taille.mkv";
    SDL_Surface* autre = SDL_CreateRGBSurface(SDL_SWSURFACE, largeur + 1, hauteur, 32, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_EQ(ouvreVideo(chemin.c_str(), largeur, hauteur, 25), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ajouteImageVideo(autre), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Video: image de 65x48 en 32 bits, attendue 64x48 en 32 bits\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fermeVideo(), -1);
    ::testing::internal::GetCapturedStderr(); // what ffmpeg says of an empty stream
    SDL_FreeSurface(autre);
    std::remove(chemin.c_str());
}
