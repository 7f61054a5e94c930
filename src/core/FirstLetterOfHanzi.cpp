/*
 * Looks the code unit up in the table counted from kHanziTableFirst, and gives '#' outside that
 * range.
 */
#include "core/FirstLetterOfHanzi.h"

#include "core/HanziFirstLetterTable.h"

char firstLetterOfHanzi(char16_t unit)
{
    if (unit < kHanziTableFirst || unit > kHanziTableLast) return '#';
    return kHanziFirstLetters[unit - kHanziTableFirst];
}
