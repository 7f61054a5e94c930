#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Path.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TextLayout;

// What a laid-out page draws, recorded once (the HTML engine walks every element of the page to
// draw it) and replayed for each frame: only what falls within the part that shows is drawn.
// Each text run keeps its text layout once it has been drawn, so scrolling draws without laying
// its text out again.
class PageDrawing {
public:
    PageDrawing();
    ~PageDrawing();
    PageDrawing(const PageDrawing&) = delete;
    PageDrawing& operator=(const PageDrawing&) = delete;

    // A text on one line, its top left at the rectangle's, clipped to it.
    void text(std::string text, const Font& font, Color color, const Rect& rect);
    void fill(const Rect& rect, Color color);
    void fillPath(const Path& path, const Rect& bounds, Color color);
    void strokePath(const Path& path, const Rect& bounds, const StrokeStyle& style);
    // A picture by its address, scaled to the rectangle.
    void picture(std::string address, const Rect& rect);
    // What is recorded between these is clipped to the rectangle too.
    void pushClip(const Rect& rect);
    void popClip();

    // Draws what lies within `visible` (page coordinates); of the pictures, those `shows` lets
    // show where they are drawn (all without it).
    void replay(Painter& painter, const Rect& visible,
                const std::function<bool(const std::string& address, const Rect& rect)>& shows = nullptr) const;
    size_t size() const { return ops_.size(); }

private:
    enum class Kind { Text, Fill, FillPath, StrokePath, Picture };
    struct Op {
        Kind kind = Kind::Fill;
        Rect rect;                 // what it covers
        std::optional<Rect> clip;  // the clips it was recorded under, intersected
        Color color;
        std::string text;          // the text, or the picture's address
        Font font;
        Path path;
        StrokeStyle stroke;
        mutable std::unique_ptr<TextLayout> layout;   // made when the text first shows
    };

    static Op opOf(Kind kind, const Rect& rect);
    void add(Op op);
    void draw(Painter& painter, const Op& op) const;

    std::vector<Op> ops_;
    std::vector<std::optional<Rect>> clips_;
};

}  // namespace platform
