#pragma once

// fil's command line read as the program reads it, what it wrote on its two streams kept.

#include "OptionsFil.h"

#include <string>
#include <vector>

struct Lecture
{
    IssueOptions issue;
    OptionsFil options;
    std::string sortie;  // what went to the standard output (--help, --version)
    std::string erreurs; // what went to the error stream: a refusal, a warning
};

// The arguments after the program's name.
Lecture lis(const std::vector<std::string>& arguments);

// The arguments as one line, for a test's trace.
std::string enLigne(const std::vector<std::string>& arguments);
