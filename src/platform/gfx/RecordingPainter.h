#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Painter.h"

namespace platform {

// A painter that draws nothing and writes each call down as one line, so tests can read what a
// view drew:
//   stroke width=3 cap=round join=round color=#FF0000FF path=M10,10 L20,20
//   text "登录" font=system bold 16 color=#FFFFFFFF rect=0,0,100,20 align=center
// Numbers are written with at most three decimals, colours as #RRGGBBAA.
class RecordingPainter : public Painter {
public:
    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void scale(double sx, double sy) override;
    void rotate(double radians) override;
    void clipRect(const Rect& rect) override;
    void clipPath(const Path& path) override;
    void beginGroup() override;
    void endGroup(double alpha) override;
    void setBlendMode(BlendMode mode) override;
    void strokePath(const Path& path, const StrokeStyle& style) override;
    void fillPath(const Path& path, Color color) override;
    void drawText(const std::string& text, const Font& font, Color color, const Rect& rect,
                  TextAlignment alignment) override;
    void drawImage(const std::string& name, const Rect& rect) override;
    void drawStretchableImage(const std::string& name, const EdgeInsets& caps, const Rect& rect) override;
    void drawPixels(const PixelBuffer& pixels, const Rect& rect) override;
    void drawPicture(const OffscreenPicture& picture, const Rect& rect) override;

    const std::vector<std::string>& lines() const { return lines_; }
    // All lines, each ended by "\n".
    std::string text() const;
    void clear() { lines_.clear(); }

    // The written forms, also for tests that build an expected line.
    static std::string describe(double number);
    static std::string describe(Color color);
    static std::string describe(const Rect& rect);
    static std::string describe(const Font& font);
    static std::string describe(const Path& path);

private:
    std::vector<std::string> lines_;
};

}  // namespace platform
