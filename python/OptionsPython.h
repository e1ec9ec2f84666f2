#pragma once

// Keyword arguments read as the programs read their command lines: each keyword is the option of
// that name (masses= is --masses, x_range= is --x-range), its value written as the option's text,
// and the whole handed to the program's own parser, so that the defaults, the checks and the
// refusals' words are the program's. The options offered are those that the program's --help
// lists: an option added to its table is a keyword at once.

#include "OptionsFil.h" // IssueOptions

#include <pybind11/pybind11.h>

#include <cstdio> // std::FILE
#include <string>
#include <vector>

// One option as --help describes it.
struct OptionAide
{
    std::string nom;       // "--masses"
    std::string valeur;    // "N", "" for an option without a value
    std::string role;      // what it sets
    std::string acceptees; // "an integer from 1 to 100000"
    std::string defaut;    // "10"
};

// The options of fil's --help and of fil_carte's, in their order.
const std::vector<OptionAide>& optionsFil();
const std::vector<OptionAide>& optionsCarte();

// The keyword that names an option ("--x-range": "x_range").
std::string motCle(const std::string& nom);

// The command line of these keyword arguments: "--option=value" for each, in their order, from
// the options of `table` less those of `exclues`. A keyword that names no such option is a
// TypeError, as for any function; a value that cannot be written as text is a TypeError too.
std::vector<std::string> ligneDeCommande(const pybind11::kwargs& arguments, const std::vector<OptionAide>& table,
                                         const std::vector<std::string>& exclues, const char* fonction);

// What a parser wrote on its error stream, caught in memory: open, then the text once closed.
struct FluxTexte
{
    char* texte = nullptr;
    std::size_t taille = 0;
    std::FILE* flux = nullptr;
};
std::FILE* ouvreFluxTexte(FluxTexte* f);
std::string fermeFluxTexte(FluxTexte* f);

// The argv of a command line, program name first, pointing into `arguments`.
std::vector<const char*> argv(const char* programme, const std::vector<std::string>& arguments);

// A refusal's line as the program writes it, without its line end: raised as ValueError.
[[noreturn]] void refuse(const std::string& ligne);

// A warning line of a command line that was accepted, as a Python RuntimeWarning.
void avertit(const std::string& lignes);

// A program's command line (without the program's name) read by the program's own parser
// (lisOptions, lisOptionsCarte): a refusal is a ValueError with the program's line, a warning a
// RuntimeWarning with the program's line.
template <typename Options>
void litCommande(const char* programme, const std::vector<std::string>& arguments, Options* options,
                 IssueOptions (*lecteur)(int, const char* const[], Options*, std::FILE*, std::FILE*))
{
    const std::vector<const char*> v = argv(programme, arguments);
    FluxTexte sortie, erreurs;
    const IssueOptions issue = lecteur(static_cast<int>(arguments.size()) + 1, v.data(), options,
                                       ouvreFluxTexte(&sortie), ouvreFluxTexte(&erreurs));
    fermeFluxTexte(&sortie);
    const std::string messages = fermeFluxTexte(&erreurs);
    if (issue != IssueOptions::Lancer)
        refuse(messages);
    avertit(messages);
}

// The docstring's part that lists the keywords: one paragraph per option of `table` not in
// `exclues`, with what fil's --help says of it.
std::string decritMotsCles(const std::vector<OptionAide>& table, const std::vector<std::string>& exclues);
