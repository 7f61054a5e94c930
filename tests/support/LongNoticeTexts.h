#pragma once

#include "support/RepeatedText.h"

#include <cstddef>
#include <string>
#include <vector>

// Texts a server or another user may send where a notice shows them, each longer than a notice
// shows: cut by their length, by their line breaks, or past characters that take no room.
struct LongNoticeText {
    const char* what;
    std::string text;
};

inline std::vector<LongNoticeText> longNoticeTexts()
{
    return {
        {"a megabyte", std::string(size_t{1} << 20, 'E')},
        {"100,000 short lines", repeatedText("短行\n", 100000)},
        {"200 short lines", repeatedText("行\n", 200)},
        // Marks that take no room never fill a line: only the head's cut bounds their layout. (Not
        // a megabyte: laid out whole, as without the cut, that takes the font engine hours.)
        {"16,000 marks on one letter", "E" + repeatedText("\u0301", 16000)},
    };
}

// What showing a long text may hand to the font engine at most, the notice drawn included: a
// few passes (fitting, measuring, drawing) over a head of a few hundred characters.
constexpr size_t kMostCharactersLaidOutForANotice = 6000;
