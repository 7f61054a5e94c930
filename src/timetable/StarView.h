#pragma once

#include "platform/ui/View.h"

#include <array>
#include <memory>
#include <string>

namespace platform {
class ImageView;
}

// A lesson's score as five stars, full, half or empty; hidden for a score of 0.
class StarView : public platform::View {
public:
    explicit StarView(platform::Rect frame);

    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kStars = 5;

    // Draws the score the text holds (read as a decimal number).
    void loadContent(const std::string& score);
    // The picture names shown, left to right.
    std::array<std::string, kStars> starNames() const { return names_; }

private:
    std::array<std::shared_ptr<platform::ImageView>, kStars> star_;
    std::array<std::string, kStars> names_;
};
