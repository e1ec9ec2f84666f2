#pragma once

// Writing frames to a video file through the ffmpeg program, fed raw pixels on a pipe, by an
// encoder (EncodeurVideo) that its caller owns and passes to every function: several may make
// their files at once. The container and codec follow the file's extension:
//   .mp4  H.264 (lossy), for slides and web pages;
//   .gif  animated GIF with a palette made from the frames themselves, in two passes: the frames
//         go to a lossless file beside the target while the palette is gathered, then that file
//         is turned into the GIF. Memory stays bounded whatever the length;
//   .mkv  FFV1, lossless: every pixel decodes back as drawn.
// The target is only ever replaced by a finished file: ffmpeg writes a temporary file beside it
// (<target>.XXXXXX.part, in the folder of the file a link leads to), which fermeVideo renames to
// the target once ffmpeg has ended without a word on its error stream and ffprobe (when there is
// one) counts in it every frame sent. After any failure, or an abandon, the temporary files are
// gone and the target is as it was. Only a regular file (or a name not yet used) is a target.
// Every function returns 0, or -1 after one line on the standard error stream ("fil: ...", in
// the user's language, with ffmpeg's own reason when it gave one); after a failure the later
// calls return -1 and fermeVideo cleans up. A signal of Interruption.h stops a wait for ffmpeg at
// once: -1 without a line, the caller saying why it stopped.

#include <SDL.h>       // SDL_Surface
#include <climits>     // PATH_MAX
#include <string>      // the target's name in the messages
#include <sys/types.h> // pid_t

struct FormatVideo; // one format of the list above (EncodageVideo.cpp)

// An encoder: the target, its temporary files and the ffmpeg process making them. Its fields are
// read and changed by the functions below only. A new one (as declared) makes nothing; it is
// opened, fed and then closed or abandoned, and may then be opened again.
struct EncodeurVideo
{
    static constexpr int tailleChemin = PATH_MAX + 32; // a target's path and a temporary name's additions

    const FormatVideo* format = nullptr; // the file's format, while a video is made
    std::string nomFichier;              // the target as given, for the messages (texteVisible)
    char cible[PATH_MAX] = "";           // the file to make, a link followed to its file
    char temporaire[tailleChemin] = "";  // what ffmpeg writes, renamed to cible at the end ("" when none)
    char images[tailleChemin] = "";      // GIF: the first pass's frames ("" when none)
    char palette[tailleChemin] = "";     // GIF: the first pass's palette ("" when none)
    int descripteurTemporaire = -1;      // ours on temporaire, to flush it to the disk before the rename
    pid_t encodeur = -1;                 // the ffmpeg process, -1 when none runs
    int tuyau = -1;                      // our end of its standard input
    int journal = -1;                    // its standard error stream, in memory
    int largeurImage = 0;                // pixels
    int hauteurImage = 0;                // pixels
    int cadence = 25;                    // frames per second
    long imagesEnvoyees = 0;             // frames sent to the encoder
    bool enEchec = false;                // a frame could not be sent: nothing more is sent
    bool encodeurParti = false;          // that was because the encoder no longer read its input
};

// True when the file's extension names one of the formats above (in either case).
bool estFormatVideo(const char* chemin);

// Starts the encoder for frames of largeur x hauteur pixels shown imagesParSeconde times per
// second, to make the file chemin. Fails on an unknown extension, a target that is not a regular
// file, a folder where no file can be made, or no ffmpeg program on the PATH.
int ouvreVideo(EncodeurVideo* video, const char* chemin, int largeur, int hauteur, int imagesParSeconde);

// Sends the surface's pixels as the next frame. The surface has the size given to ouvreVideo
// and 32 bits per pixel (as the display's window has).
int ajouteImageVideo(EncodeurVideo* video, SDL_Surface* surface);

// Ends the stream, waits for the encoder to finish (for a GIF, runs its second pass), checks the
// result and puts it in place of the target: 0 when the file is made.
int fermeVideo(EncodeurVideo* video);

// Stops without making the file: the encoder is killed and its temporary files removed. The
// target is as it was. Without a message.
void abandonneVideo(EncodeurVideo* video);
