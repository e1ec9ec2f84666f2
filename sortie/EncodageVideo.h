#pragma once

// Writing frames to a video file through the ffmpeg program, fed raw pixels on a pipe. The
// container and codec follow the file's extension:
//   .mp4  H.264 (lossy), for slides and web pages;
//   .gif  animated GIF with a palette made from the frames themselves (held in memory until the
//         end: keep such clips short);
//   .mkv  FFV1, lossless: every pixel decodes back as drawn.
// Every function returns 0, or -1 after one line on the standard error stream (ffmpeg may add its
// own); after a failure the later calls return -1 and fermeVideo ends the encoder.

#include <SDL.h> // SDL_Surface

// True when the file's extension names one of the formats above (in either case).
bool estFormatVideo(const char* chemin);

// Starts the encoder for frames of largeur x hauteur pixels shown imagesParSeconde times per
// second, writing chemin (created or replaced). Fails on an unknown extension, a file that
// cannot be written, or no ffmpeg program on the PATH.
int ouvreVideo(const char* chemin, int largeur, int hauteur, int imagesParSeconde);

// Sends the surface's pixels as the next frame. The surface has the size given to ouvreVideo
// and 32 bits per pixel (as the display's window has).
int ajouteImageVideo(SDL_Surface* surface);

// Ends the stream and waits for the encoder to finish the file; -1 when it did not.
int fermeVideo();
