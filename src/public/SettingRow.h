#pragma once

#include <memory>
#include <string>

namespace platform {
class SignalButton;
class SignalSwitch;
class View;
}  // namespace platform

// The rows of the settings screens: a 300 × 60 button at x 10 with its text at the left. A row
// that opens something carries the arrow at its right end and sends its signal; a row that
// holds a switch carries the switch there instead and sends nothing itself.
class SettingRow {
public:
    static constexpr double kX = 10;
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 60;

    static std::shared_ptr<platform::SignalButton> link(platform::View& parent, double y, const std::string& text,
                                                        const std::string& signal);
    static std::shared_ptr<platform::SignalSwitch> toggle(platform::View& parent, double y, const std::string& text,
                                                          bool on);

private:
    static std::shared_ptr<platform::SignalButton> plain(platform::View& parent, double y, const std::string& text);
};
