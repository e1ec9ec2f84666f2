#pragma once

// Shared between the two doubles: the journal is written by both and emptied by reinitialise.

#include <string>
#include <vector>

namespace scenario
{
void enregistre(std::string nom, std::vector<double> arguments);
void reinitialiseAffichage();
} // namespace scenario
