#pragma once

namespace platform {

// Whether a socket time-out in seconds is a real one. Callers pass a negative value, or the
// largest float, to mean "never"; zero and NaN mean never as well, and so does anything past
// a year, which the run loop's clock need not represent.
bool hasLinkTimeout(double seconds);

}  // namespace platform
