#pragma once

#include "support/PageTreePdf.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

// PDF files of a few kilobytes that take the PDF library gigabytes of memory, minutes of CPU
// or its whole stack, as a hostile school's courseware would be. Each is one 200 x 200 page.
namespace hostilepdf {

inline std::string repeated(const std::string& text, long long times)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (long long i = 0; i < times; ++i) out += text;
    return out;
}

inline std::string deflate(const std::string& text)
{
    uLongf size = compressBound(text.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(),
              Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// `head`, `unit` `times` over and `tail`, compressed as they are made: the text itself (tens of
// megabytes) is never held, so that making the file costs the test nothing it measures.
inline std::string deflateRepeated(const std::string& head, const std::string& unit, long long times,
                                   const std::string& tail)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string out, chunk;
    char buffer[1 << 16];
    const auto feed = [&](const std::string& text, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        int status = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof(buffer);
            status = ::deflate(&stream, flush);
            out.append(buffer, sizeof(buffer) - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    };
    feed(head, Z_NO_FLUSH);
    const long long perChunk = std::max<long long>(1, (1 << 16) / static_cast<long long>(unit.size()));
    for (long long i = 0; i < perChunk; ++i) chunk += unit;
    for (long long done = 0; done < times; done += perChunk)
        feed(times - done >= perChunk ? chunk : repeated(unit, times - done), Z_NO_FLUSH);
    feed(tail, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

inline std::string hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out + ">";
}

inline std::string stream(const std::string& dictionary, const std::string& data)
{
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One page (object 3) with `pageExtra` in its dictionary, drawing object 4, then `objects` (5 on).
inline std::string page(const std::string& pageExtra, const std::string& content, const std::vector<std::string>& objects = {},
                        const std::string& trailing = "")
{
    PageTreePdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R " + pageExtra + " >>");
    pdf.add(content);
    for (const std::string& object : objects) pdf.add(object);
    std::string bytes = pdf.bytes();
    if (!trailing.empty()) bytes.insert(bytes.rfind("startxref"), trailing);
    return bytes;
}

// The graphics state saved 3,000,000 times, compressed: gigabytes kept by the renderer.
inline std::string saves() { return deflateRepeated("", "q ", 3'000'000, ""); }

inline std::string savesUnderTwoFlates()
{
    return page("", stream("/Filter [/FlateDecode /FlateDecode]", deflate(saves())));
}

inline std::string savesUnderHexAndFlate()
{
    return page("", stream("/Filter [/ASCIIHexDecode /FlateDecode]", hex(saves())));
}

inline std::string savesUnderAbbreviatedFilter() { return page("", stream("/Filter /Fl", saves())); }

inline std::string savesUnderEscapedName() { return page("", stream("/Filter /Fl#61teDecode", saves())); }

// The cross-reference names the saves; a second object 4 after it, which the file's own
// reading takes for the later definition, draws nothing.
inline std::string savesBehindADecoy()
{
    return page("", stream("/Filter /FlateDecode", saves()), {}, "4 0 obj\n" + stream("", " ") + "\nendobj\n");
}

// A shading whose PostScript function nests 100,000 procedures: the library's parser recurses
// once a level, past any stack.
inline std::string deepFunction()
{
    const std::string code = repeated("{ ", 100'000) + repeated("} if ", 100'000);
    return page("/Resources << /Shading << /S 5 0 R >> >>", stream("", "/S sh"),
                {"<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Function 6 0 R >>",
                 stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Filter /FlateDecode", deflate(code))});
}

// A line dashed a millionth of a point at a time: hundreds of millions of dashes.
inline std::string denseDash() { return page("", stream("", "[0.000001] 0 d 0 0 m 200 200 l 0 200 l S")); }

// 8,000,000 line segments in one path.
inline std::string longPath()
{
    return page("", stream("/Filter /FlateDecode", deflateRepeated("0 0 m ", "1 1 l 0 0 l ", 4'000'000, "S")));
}

// An image that declares 100,000 x 100,000 samples from a few bytes.
inline std::string hugeImage()
{
    return page("/Resources << /XObject << /I 5 0 R >> >>", stream("", "200 0 0 200 0 0 cm /I Do"),
                {stream("/Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceGray "
                        "/BitsPerComponent 8 /Filter /FlateDecode",
                        deflate(std::string(4096, '\x80')))});
}

// Forms 40 deep, each drawing the next twice: 2^40 rectangles from a few hundred bytes.
inline std::string doublingForms()
{
    std::vector<std::string> forms;
    const int levels = 40;
    for (int level = 0; level < levels; ++level) {
        const int self = 5 + level;
        const std::string body = level + 1 < levels ? "/N Do /N Do" : "0 0 1 rg 0 0 10 10 re f";
        const std::string resources =
            level + 1 < levels ? "/Resources << /XObject << /N " + std::to_string(self + 1) + " 0 R >> >>" : "";
        forms.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] " + resources, body));
    }
    return page("/Resources << /XObject << /N 5 0 R >> >>", stream("", "/N Do"), forms);
}

}  // namespace hostilepdf
