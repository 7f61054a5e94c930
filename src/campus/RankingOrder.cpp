/*
 * Reorders a ranking so the user takes the better of two tied ranks. arranged finds the user's row
 * and the first other row with the same gold text, then swaps the two at the places their sort
 * ranks give. positionOfRank turns a rank text into a list index, or -1.
 */
#include "campus/RankingOrder.h"

#include <charconv>

using namespace platform;

namespace {

Value record(const Value& shown, const Value& sort)
{
    // The swapped rows keep only these four fields.
    return Value::dict({{"integralCount", shown["integralCount"]},
                        {"userId", shown["userId"]},
                        {"name", shown["name"]},
                        {"sort", sort}});
}

}  // namespace

// "1" gives index 0 and "3" of three rows gives 2, while "0", "4" of three rows, "2a" or an empty
// text gives -1.
long RankingOrder::positionOfRank(const Value& sort, size_t count)
{
    std::string text = sort.toText();
    long rank = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rank);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return -1;
    if (rank < 1 || static_cast<size_t>(rank) > count) return -1;
    return rank - 1;
}

Value RankingOrder::arranged(const Value& rows, const std::string& userId)
{
    // Edits go to list while rows is only read, so the loops keep the reply's indices.
    Value list = rows.isArray() ? rows.shallowCopy() : Value::array();
    const size_t count = list.count();
    long mine = -1;
    // With several rows of the user's id, the last one counts.
    for (size_t i = 0; i < count; ++i)
        if (rows[i]["userId"].toText() == userId) mine = static_cast<long>(i);
    if (mine < 0) return list;
    const Value user = rows[static_cast<size_t>(mine)];
    const std::string gold = user["integralCount"].toText();

    for (size_t i = 0; i < count; ++i) {
        const Value& other = rows[i];
        if (other["integralCount"].toText() != gold || other["userId"].toText() == userId) continue;
        // The first other row of the same gold count decides, whether or not it moves anything.
        long userPlace = positionOfRank(user["sort"], count);
        long otherPlace = positionOfRank(other["sort"], count);
        // For example, a user with sort "3" and another row with sort "2", both at gold 50, give
        // places 2 and 1. Index 2 then gets the other's row with sort "3" and index 1 the user's
        // with sort "2". If the other row stands below the user, nothing moves.
        if (userPlace < 0 || otherPlace < 0 || otherPlace >= userPlace) return list;
        list.removeAt(static_cast<size_t>(userPlace));
        list.insert(static_cast<size_t>(userPlace), record(other, user["sort"]));
        list.removeAt(static_cast<size_t>(otherPlace));
        list.insert(static_cast<size_t>(otherPlace), record(user, other["sort"]));
        return list;
    }
    return list;
}
