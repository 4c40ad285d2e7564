/*
 * Supplies the contents of the page lists. The two fixed lists are built on first use and returned
 * by reference for the life of the program.
 */
#include "issuing/PageLists.h"

#include "keys/Catalogue.h"

const std::vector<std::string>& CountryCodes()
{
    static const std::vector<std::string> codes = {"DE", "US", "FR", "NL", "AT", "UK",
                                                   "PL", "ES", "PT", "CH", "GR"};
    return codes;
}

const std::vector<std::string>& ResourceKeySizes()
{
    static const std::vector<std::string> sizes = {"192", "224", "256", "384", "512"};
    return sizes;
}

std::vector<std::string> AlgorithmNames()
{
    std::vector<std::string> names;
    // Each name's place equals its AlgorithmIndex position, so reordering the names would select
    // wrong algorithms.
    for (int position = 0; position < AlgorithmCount(); ++position)
        names.push_back(AlgorithmNameFromIndex(AlgorithmIndex{position}));
    return names;
}
