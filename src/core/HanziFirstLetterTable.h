#pragma once

#include <cstddef>

// The range of Chinese characters that have a first letter, and the table of those letters.
// The table is written at build time by tools/pinyin-table from ICU's Mandarin readings.
inline constexpr char16_t kHanziTableFirst = 0x4E00;
inline constexpr char16_t kHanziTableLast = 0x9FA5;
inline constexpr std::size_t kHanziTableSize = kHanziTableLast - kHanziTableFirst + 1;

// Entry i is the first letter of a reading of kHanziTableFirst + i: a lower-case letter,
// or '#' for a character with no Mandarin reading. The last byte is the text's closing NUL.
extern const char kHanziFirstLetters[kHanziTableSize + 1];
