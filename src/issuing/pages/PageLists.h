#pragma once

#include <string>
#include <vector>

// The fixed contents of the page lists: the country codes and the key sizes in the order of
// the dialog resources (the lists sort them), and the algorithm display names in the order
// of their selection index.
const std::vector<std::string>& CountryCodes();
const std::vector<std::string>& ResourceKeySizes();
std::vector<std::string> AlgorithmNames();
