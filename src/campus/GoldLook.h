#pragma once

#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextAlignment.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class SignalLabel;
}  // namespace platform

// What the heads and rows of the personal centre and the rankings share: their labels, their
// buttons and their colours.
namespace GoldLook {

inline const platform::Color kBand = platform::Color::rgb(46, 139, 230);
inline const platform::Color kText = platform::Color::rgb(51, 51, 51);
inline const platform::Color kCaption = platform::Color::rgb(138, 138, 138);
inline const platform::Color kGold = platform::Color::rgb(240, 160, 48);

// A one-line label at the frame.
std::shared_ptr<platform::SignalLabel> label(platform::Rect frame, const std::string& text, double fontSize,
                                             platform::Color color,
                                             platform::TextAlignment alignment = platform::TextAlignment::Center);
// A titled button on the bundle picture, at the frame.
std::shared_ptr<platform::Button> button(platform::Rect frame, const std::string& title, const std::string& picture,
                                         platform::Color titleColor);

}  // namespace GoldLook
