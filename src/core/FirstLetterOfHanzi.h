#pragma once

// The first letter of the Mandarin reading of one UTF-16 code unit: a lower-case letter for
// the Chinese characters U+4E00 to U+9FA5, '#' for any other unit.
char firstLetterOfHanzi(char16_t unit);
