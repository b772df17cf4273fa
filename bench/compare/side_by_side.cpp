/*
 * Names records by their position: index 0 gives A, 25 Z, 26 R27.
 */
#include "compare/side_by_side.h"

std::vector<std::string> comparisonNames(size_t count)
{
    std::vector<std::string> names;
    for (size_t k = 0; k < count; k++)
        names.push_back(k < 26 ? std::string(1, static_cast<char>('A' + k)) : "R" + std::to_string(k + 1));
    return names;
}
