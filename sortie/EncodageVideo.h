#pragma once

// Writing frames to a video file through the ffmpeg program, fed raw pixels on a pipe. The
// container and codec follow the file's extension:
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

#include <SDL.h> // SDL_Surface

// True when the file's extension names one of the formats above (in either case).
bool estFormatVideo(const char* chemin);

// Starts the encoder for frames of largeur x hauteur pixels shown imagesParSeconde times per
// second, to make the file chemin. Fails on an unknown extension, a target that is not a regular
// file, a folder where no file can be made, or no ffmpeg program on the PATH.
int ouvreVideo(const char* chemin, int largeur, int hauteur, int imagesParSeconde);

// Sends the surface's pixels as the next frame. The surface has the size given to ouvreVideo
// and 32 bits per pixel (as the display's window has).
int ajouteImageVideo(SDL_Surface* surface);

// Ends the stream, waits for the encoder to finish (for a GIF, runs its second pass), checks the
// result and puts it in place of the target: 0 when the file is made.
int fermeVideo();

// Stops without making the file: the encoder is killed and its temporary files removed. The
// target is as it was. Without a message.
void abandonneVideo();
