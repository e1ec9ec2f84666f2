#pragma once

// The map's files: the finished map in NumPy's .npy format, and the resume file beside it, which
// records the parameters of the computation and each tile as it is finished, so that a run killed
// at any point goes on from its finished tiles when started again with the same command.

#include "CarteCalcul.h" // ParametresCarte, the tiles

#include <string> // the resume file's path and the refusals' reasons

// The finished map: NumPy's .npy format, version 1.0, little-endian doubles ('<f8'), C order,
// shape (hauteur, largeur): numpy.load gives back every bit. Written beside the final path and
// renamed over it once complete, so that the path holds either the old file or the whole map.
// 0, or -1 with errno set.
int ecritNpy(const char* chemin, const double* carte, int largeur, int hauteur);

// The resume file is the output's path followed by this suffix.
constexpr const char* suffixeReprise = ".resume";

// Layout of the resume file:
//
//   fil_carte resume file 1\n           the format
//   <description>\n                      the computation's parameters, key=value separated by blanks
//   record, record, ...                  one per finished tile, in the order they were finished
//
// record: | "TUIL" | tile (uint32) | pixels n (uint32) | n doubles | FNV-1a 64 of the preceding |
// all little-endian. A record cut short by a kill, or damaged, ends the file: it and anything
// after it are dropped on resuming.
struct Reprise
{
    std::string chemin; // the resume file
    int fd = -1;        // open for appending, or -1
};

enum class IssueReprise
{
    Nouvelle, // no resume file was there: a new one holds the description
    Reprise,  // the file of this computation: its tiles are in the map and marked finished
    Autre,    // the file of another computation, or not a resume file: *raison says which
    Erreur    // the file could not be read or written: errno tells why
};

// Opens (or creates) the resume file of the output `sortie` for the computation `description` of
// the map p. The tiles it holds are put in place in carte (placeTuile) and marked 1 in faites (one
// byte per tile of the map); a record whose tile is not one of this map's ends the file as a
// damaged one does.
IssueReprise ouvreReprise(Reprise* r, const char* sortie, const std::string& description,
                          const ParametresCarte* p, double* carte, unsigned char* faites,
                          std::string* raison);

// Appends a finished tile and has it reach the disk before returning. 0, or -1 with errno set.
int ajouteTuile(Reprise* r, int indice, const double* valeurs, int pixels);

// Closes the file; removes it when `supprime`. 0, or -1 with errno set (of the removal).
int fermeReprise(Reprise* r, bool supprime);

// The first parameter in which two descriptions differ, told as "key=a here, key=b there", or
// empty when they are the same.
std::string differenceDescriptions(const std::string& ici, const std::string& la);
