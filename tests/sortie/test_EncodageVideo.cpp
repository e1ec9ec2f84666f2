#include "EncodageVideo.h"

#include <algorithm>  // std::sort, std::count
#include <cstdio>     // popen, std::remove
#include <cstdlib>    // setenv, getenv, mkdtemp
#include <cstring>    // std::strlen
#include <filesystem> // the test's folders, links and listings
#include <fstream>    // std::ifstream, std::ofstream
#include <sys/stat.h> // mkfifo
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
    EncodeurVideo video;
    int resultat = ouvreVideo(&video, chemin.c_str(), largeur, hauteur, 25);
    for (int k = 0; k < images && resultat == 0; ++k)
    {
        peint(s, k);
        if (k == 0)
            *premiere = rvb(s);
        resultat = ajouteImageVideo(&video, s);
    }
    if (resultat == 0)
        resultat = fermeVideo(&video);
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

// Two encoders at once, their frames sent in turn, one of them abandoned half-way through a
// third: each lossless file decodes back to its own frames, and the abandoned target is not made.
TEST(EncodageVideo, DeuxEncodeursALaFoisFontChacunSonFichier)
{
    const std::string chemins[] = {::testing::TempDir() + "ensemble1.mkv",
                                   ::testing::TempDir() + "ensemble2.mkv",
                                   ::testing::TempDir() + "abandonnee.mkv"};
    constexpr int images = 4;
    constexpr int decalage[] = {0, 100, 50}; // frame k of file f is peint(k + decalage[f])
    SDL_Surface* s = surface();
    EncodeurVideo videos[3];
    std::string attendues[2];
    for (int f = 0; f < 3; ++f)
        ASSERT_EQ(ouvreVideo(&videos[f], chemins[f].c_str(), largeur, hauteur, 25), 0);
    for (int k = 0; k < images; ++k)
        for (int f = 0; f < 3; ++f)
        {
            if (f == 2 && k == images / 2)
                abandonneVideo(&videos[f]);
            if (f == 2 && k >= images / 2)
                continue;
            peint(s, k + decalage[f]);
            if (f < 2)
                attendues[f] += rvb(s);
            ASSERT_EQ(ajouteImageVideo(&videos[f], s), 0);
        }
    SDL_FreeSurface(s);
    for (int f = 0; f < 2; ++f)
    {
        SCOPED_TRACE(chemins[f]);
        ASSERT_EQ(fermeVideo(&videos[f]), 0);
        const std::string decodees =
            sortieDe("ffmpeg -v error -i '" + chemins[f] + "' -f rawvideo -pix_fmt rgb24 -");
        EXPECT_TRUE(decodees == attendues[f])
            << "the frames decode to other pixels (" << decodees.size() << " bytes)";
        std::remove(chemins[f].c_str());
    }
    EXPECT_FALSE(std::ifstream(chemins[2]).good()) << "the abandoned video is not made";
}

namespace
{
// A folder of the test's own, emptied and removed at the end.
struct Dossier
{
    std::filesystem::path chemin;
    Dossier()
    {
        std::string modele = ::testing::TempDir() + "video-XXXXXX";
        chemin = mkdtemp(modele.data());
    }
    ~Dossier()
    {
        std::filesystem::remove_all(chemin);
    }
    std::vector<std::string> noms() const
    {
        std::vector<std::string> n;
        for (const auto& f : std::filesystem::directory_iterator(chemin))
            n.push_back(f.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
};

// An ffmpeg of the test's own in `dossier`: it takes the frames, writes `contenu` where its last
// argument (file:PATH) says, writes `message` on its error stream (when not empty) and ends with
// status 0, as ffmpeg 5.1 ends after a trailer it could not write on a full disk.
void fauxFfmpeg(const std::filesystem::path& dossier, const char* contenu, const char* message)
{
    std::ofstream script(dossier / "ffmpeg");
    script << "#!/bin/sh\nfor a; do sortie=$a; done\nsortie=${sortie#file:}\ncat > /dev/null\n"
           << "printf '%s' '" << contenu << "' > \"$sortie\"\n";
    if (*message != '\0')
        script << "echo \"" << message << "\" >&2\n";
    script << "exit 0\n";
    script.close();
    std::filesystem::permissions(dossier / "ffmpeg", std::filesystem::perms::owner_all);
}

int encodeEn(const std::string& chemin, int images)
{
    std::string premiere;
    return encode(chemin, images, &premiere);
}
} // namespace

// Every failure: one line, and the target as it was (an old file kept whole, a missing one still
// missing), no temporary file left beside it. An ffmpeg that ends with status 0 after an error
// (its trailer on a full disk) or after writing a file that ffprobe cannot read is a failure too.
TEST(EncodageVideo, UnEchecLaisseLaCibleTelleQuelle)
{
    struct Cas
    {
        const char* nom;
        const char* fichier;   // in the test's folder
        const char* faux;      // the fake ffmpeg's file content, or nullptr for the real ffmpeg
        const char* ennuiFaux; // what the fake writes on its error stream
        const char* path;      // PATH, or nullptr for the test's own (after the fake's folder)
        const char* debut;     // the message's start ({} the target's path), then anything, then
        const char* fin;       // its end
    };
    const Cas cas[] = {
        {"pas d'encodeur", "video.mp4", nullptr, "", "/dossier-absent", "fil: cannot start ffmpeg (No such file or "
         "directory); install it (Debian package ffmpeg).\n", ""},
        {"remorque non ecrite", "video.mp4", "partiel", "Error writing trailer of file:x: No space left on device",
         nullptr, "fil: ffmpeg could not make {}: Error writing trailer of file:x: No space left on device.\n", ""},
        {"gif, premiere passe", "video.gif", "partiel", "Error closing file: No space left on device", nullptr,
         "fil: ffmpeg could not make {}: Error closing file: No space left on device.\n", ""},
        {"fichier illisible", "video.mkv", "pas une video", "", nullptr,
         "fil: ffmpeg could not make {}: ffprobe cannot read the file it wrote (", ").\n"},
    };
    const std::string pathAvant = std::getenv("PATH");
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        Dossier dossier;
        const std::string cible = (dossier.chemin / c.fichier).string();
        std::ofstream(cible) << "ancienne video";
        if (c.faux != nullptr)
            fauxFfmpeg(dossier.chemin, c.faux, c.ennuiFaux);
        setenv("PATH", c.path != nullptr ? c.path : (dossier.chemin.string() + ":" + pathAvant).c_str(), 1);
        ::testing::internal::CaptureStderr();
        const int resultat = encodeEn(cible, 5);
        const std::string message = ::testing::internal::GetCapturedStderr();
        setenv("PATH", pathAvant.c_str(), 1);
        EXPECT_EQ(resultat, -1);
        std::string debut = c.debut;
        if (debut.find("{}") != std::string::npos)
            debut.replace(debut.find("{}"), 2, cible);
        EXPECT_EQ(message.rfind(debut, 0), 0u) << message;
        EXPECT_GE(message.size(), debut.size() + std::strlen(c.fin));
        EXPECT_EQ(message.substr(message.size() - std::strlen(c.fin)), c.fin) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_EQ(sortieDe("cat '" + cible + "'"), "ancienne video");
        std::vector<std::string> attendus{c.fichier};
        if (c.faux != nullptr)
            attendus.insert(attendus.begin(), "ffmpeg");
        EXPECT_EQ(dossier.noms(), attendus) << "no temporary file is left";
    }
}

// Only a regular file, or a name not used yet, is a target: a FIFO is not opened (its reader would
// get nothing), a link to a device is refused. A link to a regular file leads the video there,
// and stays a link.
TEST(EncodageVideo, SeulUnFichierOrdinaireEstUneCible)
{
    Dossier dossier;
    const std::string fifo = (dossier.chemin / "tube.mkv").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string plein = (dossier.chemin / "plein.gif").string();
    std::filesystem::create_symlink("/dev/full", plein);
    for (const std::string& cible : {fifo, plein})
    {
        SCOPED_TRACE(cible);
        EncodeurVideo video;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ouvreVideo(&video, cible.c_str(), largeur, hauteur, 25), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "fil: " + cible + " is not a regular file; a video is written to a regular file only.\n");
        EXPECT_EQ(fermeVideo(&video), -1);
    }
    const std::string vraie = (dossier.chemin / "vraie.mkv").string();
    const std::string lien = (dossier.chemin / "lien.mkv").string();
    std::ofstream(vraie) << "ancienne video";
    std::filesystem::create_symlink(vraie, lien);
    ASSERT_EQ(encodeEn(lien, 3), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(lien));
    EXPECT_EQ(sortieDe("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of "
                       "csv=p=0 '" + vraie + "'"),
              "3\n");
    EXPECT_EQ(dossier.noms(), (std::vector<std::string>{"lien.mkv", "plein.gif", "tube.mkv", "vraie.mkv"}));
}

// An unknown extension, a folder that is not there.
TEST(EncodageVideo, LesEchecsDOuvertureSontSignales)
{
    struct Cas
    {
        const char* nom;
        std::string chemin;
        const char* message;
    };
    const Cas cas[] = {
        {"extension inconnue", ::testing::TempDir() + "video.avi",
         "fil: {}: unknown video format; the name ends in .mp4, .gif or .mkv.\n"},
        {"dossier absent", "/dossier-absent/video.mp4", "fil: cannot write {}: No such file or directory.\n"},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        EncodeurVideo video;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ouvreVideo(&video, c.chemin.c_str(), largeur, hauteur, 25), -1);
        std::string attendu = c.message;
        attendu.replace(attendu.find("{}"), 2, c.chemin);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), attendu);
        EXPECT_EQ(fermeVideo(&video), -1);
        EXPECT_FALSE(std::ifstream(c.chemin).good()) << "no file is left behind";
    }
}

// A frame of another size than announced is refused before anything reaches the encoder.
TEST(EncodageVideo, UneImageDUneAutreTailleEstRefusee)
{
    const std::string chemin = ::testing::TempDir() + "taille.mkv";
    SDL_Surface* autre = SDL_CreateRGBSurface(SDL_SWSURFACE, largeur + 1, hauteur, 32, 0xff0000, 0xff00, 0xff, 0);
    EncodeurVideo video;
    ASSERT_EQ(ouvreVideo(&video, chemin.c_str(), largeur, hauteur, 25), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ajouteImageVideo(&video, autre), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "fil: a frame of 65x48 at 32 bits for a video of 64x48 at 32 bits.\n");
    EXPECT_EQ(fermeVideo(&video), -1);
    EXPECT_FALSE(std::ifstream(chemin).good()) << "no video is made without its frames";
    SDL_FreeSurface(autre);
}
