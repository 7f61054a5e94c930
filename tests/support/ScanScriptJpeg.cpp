// Built on its own, apart from the batches of test sources: libjpeg's headers define macros.
#include "support/ScanScriptJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg's largest successive-approximation bit for 8-bit samples.
constexpr int kTopBit = 10;

// A scan of one coefficient band of the only component, at the bits given.
jpeg_scan_info scanOf(int first, int last, int high, int low)
{
    jpeg_scan_info scan{};
    scan.comps_in_scan = 1;
    scan.component_index[0] = 0;
    scan.Ss = first;
    scan.Se = last;
    scan.Ah = high;
    scan.Al = low;
    return scan;
}

// Each coefficient in its own scans, from the top bit down to the last.
std::vector<jpeg_scan_info> everyScan()
{
    std::vector<jpeg_scan_info> scans;
    for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient) {
        scans.push_back(scanOf(coefficient, coefficient, 0, kTopBit));
        for (int bit = kTopBit; bit > 0; --bit) scans.push_back(scanOf(coefficient, coefficient, bit, bit - 1));
    }
    return scans;
}

std::string encode(int width, int height, const std::vector<jpeg_scan_info>* scans)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (scans) {
        info.scan_info = scans->data();
        info.num_scans = static_cast<int>(scans->size());
    } else {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    // Diagonal stripes: every coefficient has bits to refine.
    std::vector<JSAMPLE> row(static_cast<size_t>(width));
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) row[static_cast<size_t>(x)] = static_cast<JSAMPLE>((x * 7 + info.next_scanline * 13) % 256);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

}  // namespace

std::string progressiveGreyJpeg(int width, int height) { return encode(width, height, nullptr); }

std::string everyScanGreyJpeg(int width, int height)
{
    const std::vector<jpeg_scan_info> scans = everyScan();
    return encode(width, height, &scans);
}
