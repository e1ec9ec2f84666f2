#pragma once

// The display double's journal, which a test's own drawing callback may write too (the driver
// calls it instead of afficheFilAngles); emptied by scenario::reinitialise.

#include <string>
#include <vector>

namespace scenario
{
void enregistre(std::string nom, std::vector<double> arguments);
void reinitialiseAffichage();
} // namespace scenario
