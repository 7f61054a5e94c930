#pragma once

#include "platform/base/Value.h"

#include <string>

// The ranking list as the screen shows it: the server's rows (in rank order, the row at
// position k ranked k + 1), with the user's own row moved to the best rank among the rows of
// the same gold count, the rank numbers staying in place.
class RankingOrder {
public:
    // A new list holding the rows of `rows`; where the user's row moves, two new four-key
    // records take the places of the user's row and the row it passes.
    static platform::Value arranged(const platform::Value& rows, const std::string& userId);

private:
    // The list position a rank names, or -1 when it names none (not a whole number, below 1,
    // past the end).
    static long positionOfRank(const platform::Value& sort, size_t count);
};
