#pragma once

#include <string>

// Progressive grey JPEGs made with libjpeg for the decoder's tests: one of the usual few scans
// (libjpeg's own progression), or one refined in as many scans as the format lets a grey picture
// have (704: the DC and each of the 63 AC coefficients on its own, each from its top bit down to
// its last), a few kilobytes however many passes they cost the decoder.
std::string progressiveGreyJpeg(int width, int height);
std::string everyScanGreyJpeg(int width, int height);

// The same file with its last scan repeated: the decoder warns of the progression but goes on,
// pass after pass, as a crafted file would have it.
inline std::string withLastScanRepeated(const std::string& jpeg, int times)
{
    const size_t lastScan = jpeg.rfind("\xFF\xDA");
    const size_t end = jpeg.rfind("\xFF\xD9");
    if (lastScan == std::string::npos || end == std::string::npos || end < lastScan) return {};
    const std::string scan = jpeg.substr(lastScan, end - lastScan);
    std::string repeated = jpeg.substr(0, end);
    for (int i = 0; i < times; ++i) repeated += scan;
    return repeated + jpeg.substr(end);
}
