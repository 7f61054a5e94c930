/*
 * Turns each painter call into one text line, kept in call order in lines_, and draws nothing. The
 * describe overloads give the shared written forms of numbers, colours, rectangles, fonts and
 * paths, so tests can build the same strings. Enum names come from small switch helpers, and
 * strings are escaped by quoted. Pixel buffers are reduced to an FNV-1a hash of their visible
 * bytes, while pictures are recorded only by their size.
 */
#include "platform/gfx/RecordingPainter.h"

#include "platform/gfx/OffscreenPicture.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace platform {

namespace {

const char* capName(LineCap cap)
{
    switch (cap) {
    case LineCap::Butt: return "butt";
    case LineCap::Round: return "round";
    case LineCap::Square: return "square";
    }
    // A value outside the listed enumerators falls through the switch and is written as a question
    // mark.
    return "?";
}

const char* joinName(LineJoin join)
{
    switch (join) {
    case LineJoin::Miter: return "miter";
    case LineJoin::Round: return "round";
    case LineJoin::Bevel: return "bevel";
    }
    return "?";
}

const char* blendName(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return "normal";
    case BlendMode::Clear: return "clear";
    case BlendMode::Copy: return "copy";
    case BlendMode::Multiply: return "multiply";
    case BlendMode::Screen: return "screen";
    }
    return "?";
}

const char* alignmentName(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Left: return "left";
    case TextAlignment::Center: return "center";
    case TextAlignment::Right: return "right";
    }
    return "?";
}

// Quoted, with the characters that would break the line or the quotes escaped.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        // Other characters, including other control characters and UTF-8 bytes, are copied
        // unchanged.
        default: out += c;
        }
    }
    return out + "\"";
}

std::string point(Point p)
{
    return RecordingPainter::describe(p.x) + "," + RecordingPainter::describe(p.y);
}

// A fingerprint of the visible bytes of each plane (row padding left out), so a test can tell
// which frame was drawn. Empty when a plane is missing.
std::optional<uint32_t> pixelSum(const PixelBuffer& pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0)
        return std::nullopt;
    struct Plane {
        int rowBytes, rows;
    };
    // Chroma planes of 4:2:0 round odd sizes up, so a 5x3 frame has 3x2 chroma planes.
    const int halfWidth = (pixels.width + 1) / 2, halfHeight = (pixels.height + 1) / 2;
    std::vector<Plane> planes;
    // Any format other than RGB24 is hashed as three planes.
    if (pixels.format == PixelFormat::RGB24)
        planes = {{pixels.width * 3, pixels.height}};
    else
        planes = {{pixels.width, pixels.height}, {halfWidth, halfHeight}, {halfWidth, halfHeight}};
    uint32_t hash = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < planes.size(); ++i) {
        // A stride shorter than a row means the plane cannot hold the pixels, so no fingerprint is
        // given.
        if (!pixels.planes[i] || pixels.strides[i] < planes[i].rowBytes)
            return std::nullopt;
        for (int row = 0; row < planes[i].rows; ++row) {
            // Rows are stepped by the stride, but only rowBytes of each are read, so padding bytes
            // never change the hash.
            const uint8_t* bytes = pixels.planes[i] + static_cast<size_t>(row) * pixels.strides[i];
            for (int b = 0; b < planes[i].rowBytes; ++b)
                hash = (hash ^ bytes[b]) * 16777619u;
        }
    }
    return hash;
}

}  // namespace

std::string RecordingPainter::describe(double number)
{
    if (!std::isfinite(number))
        return std::isnan(number) ? "nan" : (number > 0 ? "inf" : "-inf");
    char buffer[64];
    // The number is rounded to three decimals, then trailing zeros and a bare point are trimmed.
    // For example, 1.5 becomes "1.500" and then "1.5", 2 becomes "2.000" and then "2", and -0.0004
    // becomes "-0.000", then "-0", then "0".
    std::snprintf(buffer, sizeof buffer, "%.3f", number);
    std::string text = buffer;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

std::string RecordingPainter::describe(Color color)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", color.r, color.g, color.b, color.a);
    return buffer;
}

std::string RecordingPainter::describe(const Rect& rect)
{
    return describe(rect.x) + "," + describe(rect.y) + "," + describe(rect.width) + "," + describe(rect.height);
}

std::string RecordingPainter::describe(const Font& font)
{
    // A font with an empty family is written as "system", followed by any style words and then the
    // size.
    std::string text = font.family.empty() ? "system" : font.family;
    if (font.bold)
        text += " bold";
    if (font.italic)
        text += " italic";
    return text + " " + describe(font.size);
}

std::string RecordingPainter::describe(const Path& path)
{
    std::string text;
    for (const Path::Element& element : path.elements()) {
        // Elements are separated by single spaces, with no leading or trailing space. An empty
        // path gives an empty string.
        if (!text.empty())
            text += " ";
        switch (element.verb) {
        case Path::Verb::Move: text += "M" + point(element.point); break;
        case Path::Verb::Line: text += "L" + point(element.point); break;
        case Path::Verb::Curve:
            text += "C" + point(element.control1) + " " + point(element.control2) + " " + point(element.point);
            break;
        case Path::Verb::Arc:
            // An arc is written with its centre, its radius, its start and end angles as given,
            // and its direction. An example is A50,50 r=10 0..3.142 cw.
            text += "A" + point(element.point) + " r=" + describe(element.radius) + " " + describe(element.startAngle) +
                    ".." + describe(element.endAngle) + (element.clockwise ? " cw" : " ccw");
            break;
        case Path::Verb::Close: text += "Z"; break;
        }
    }
    return text;
}

std::string RecordingPainter::text() const
{
    std::string all;
    // Every line ends with a newline, including the last one, and an empty recording gives an
    // empty string.
    for (const std::string& line : lines_)
        all += line + "\n";
    return all;
}

void RecordingPainter::save()
{
    // Save and restore are recorded as they come, and their pairing is not checked.
    lines_.push_back("save");
}

void RecordingPainter::restore()
{
    lines_.push_back("restore");
}

void RecordingPainter::translate(double dx, double dy)
{
    lines_.push_back("translate " + describe(dx) + "," + describe(dy));
}

void RecordingPainter::scale(double sx, double sy)
{
    lines_.push_back("scale " + describe(sx) + "," + describe(sy));
}

void RecordingPainter::rotate(double radians)
{
    lines_.push_back("rotate " + describe(radians));
}

void RecordingPainter::clipRect(const Rect& rect)
{
    lines_.push_back("clip " + describe(rect));
}

void RecordingPainter::clipPath(const Path& path)
{
    lines_.push_back("clip path=" + describe(path));
}

void RecordingPainter::beginGroup()
{
    lines_.push_back("group");
}

void RecordingPainter::endGroup(double alpha)
{
    lines_.push_back("end group alpha=" + describe(alpha));
}

void RecordingPainter::setBlendMode(BlendMode mode)
{
    lines_.push_back(std::string("blend ") + blendName(mode));
}

void RecordingPainter::strokePath(const Path& path, const StrokeStyle& style)
{
    lines_.push_back("stroke width=" + describe(style.width) + " cap=" + capName(style.cap) + " join=" +
                     joinName(style.join) + " color=" + describe(style.color) + " path=" + describe(path));
}

void RecordingPainter::fillPath(const Path& path, Color color)
{
    lines_.push_back("fill color=" + describe(color) + " path=" + describe(path));
}

void RecordingPainter::drawText(const std::string& text, const Font& font, Color color, const Rect& rect,
                                TextAlignment alignment)
{
    lines_.push_back("text " + quoted(text) + " font=" + describe(font) + " color=" + describe(color) +
                     " rect=" + describe(rect) + " align=" + alignmentName(alignment));
}

void RecordingPainter::drawImage(const std::string& name, const Rect& rect)
{
    lines_.push_back("image " + quoted(name) + " rect=" + describe(rect));
}

void RecordingPainter::drawStretchableImage(const std::string& name, const EdgeInsets& caps, const Rect& rect)
{
    lines_.push_back("image " + quoted(name) + " caps=" + describe(caps.top) + "," + describe(caps.left) + "," +
                     describe(caps.bottom) + "," + describe(caps.right) + " rect=" + describe(rect));
}

void RecordingPainter::drawPixels(const PixelBuffer& pixels, const Rect& rect)
{
    // The sum stays "-" when pixelSum finds a missing or short plane or a non-positive size.
    // Otherwise, it is the hash as eight uppercase hex digits.
    char sum[16] = "-";
    if (auto hash = pixelSum(pixels))
        std::snprintf(sum, sizeof sum, "%08X", *hash);
    // Any format other than RGB24 is labelled yuv420.
    lines_.push_back(std::string("pixels ") + (pixels.format == PixelFormat::RGB24 ? "rgb24 " : "yuv420 ") +
                     std::to_string(pixels.width) + "x" + std::to_string(pixels.height) + " rect=" + describe(rect) +
                     " sum=" + sum);
}

void RecordingPainter::drawPicture(const OffscreenPicture& picture, const Rect& rect)
{
    // Only the picture's size and place are recorded, not its contents.
    lines_.push_back("picture " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
                     " rect=" + describe(rect));
}

}  // namespace platform
