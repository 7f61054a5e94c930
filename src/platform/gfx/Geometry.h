#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Points, as the screens lay themselves out.
struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    Rect() = default;
    Rect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// sRGB colour with alpha, each channel 0..255.
struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    static Color rgb(int r, int g, int b, double alpha = 1.0);
    // A fully opaque colour from 0xRRGGBB.
    static Color hex(uint32_t rrggbb);
    static Color clear() { return {}; }
    static Color white() { return {255, 255, 255, 255}; }
    static Color black() { return {0, 0, 0, 255}; }
    bool isClear() const { return a == 0; }
    bool operator==(const Color&) const = default;
};

// The colours the screens give as six hexadecimal digits.
inline Color colorFromHex(uint32_t rrggbb) { return Color::hex(rrggbb); }

// A font as the screens name it: the system face (regular or bold), or a named typeface that
// falls back to the system face when it is not installed.
struct Font {
    std::string family;   // empty: the system face
    double size = 17;
    bool bold = false;
    bool italic = false;
    static Font system(double size) { return Font{"", size, false, false}; }
    static Font boldSystem(double size) { return Font{"", size, true, false}; }
    static Font italicSystem(double size) { return Font{"", size, false, true}; }
    static Font named(std::string family, double size) { return Font{std::move(family), size, false, false}; }
    bool operator==(const Font&) const = default;
};

}  // namespace platform
