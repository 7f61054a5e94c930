#pragma once

#include "platform/net/ModelBase.h"
#include "platform/base/Value.h"
#include "platform/gfx/PixelImage.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class View;
class ViewController;
}  // namespace platform

// The one utility object: the in-class flag, the times lists show, the splitting and sizing
// of text with emoji tokens, and picture scaling. The emoji table is read from
// EmojiTable::shared() at every call.
class DataUtils : public platform::ModelBase {
public:
    // Made on the first call, once even when several threads ask together.
    static const std::shared_ptr<DataUtils>& sharedInstance();

    static bool isValidPhone(const std::string& text);
    // A new picture of the size times the factor, rounded to whole pixels, its pixels
    // resampled; null for none.
    static platform::PixelImageRef scaleImage(const platform::PixelImageRef& image, float factor);
    // "yyyyMMdd HH:mm" (longer texts are cut to that) as "刚刚", "%d分钟前", "%d小时前" or
    // "%d天前" from now, in the past or the future alike; nothing for an empty text.
    static std::optional<std::string> getMessageTime(const std::string& text);
    // "yyyyMMdd HH:mm:ss" as "yyyy-MM-dd HH:mm:ss"; nothing for an empty or unreadable text.
    static std::optional<std::string> getChatTime(const std::string& text);
    // "yyyyMMdd" as "yyyy.MM.dd"; nothing for an empty or unreadable text.
    static std::optional<std::string> getFormatTime(const std::string& text);
    // The controller owning the nearest ancestor of the view that is a controller's root view
    // (the view itself is not looked at).
    static platform::ViewController* viewController(const platform::View* view);

    bool isListen() const { return isListen_; }
    void setIsListen(bool listen) { isListen_ = listen; }
    void setJoinActivity(std::string activityId) { strActivityId_ = std::move(activityId); }
    const std::optional<std::string>& getJoinId() const { return strActivityId_; }

    // A new array of the text's runs and emoji tokens, in text order.
    platform::Value getMessageArray(std::string_view text) const;
    // Appends the runs and tokens of the text to the array.
    void getMessageRange(std::string_view text, const platform::Value& array) const;
    // The height of such an array laid out at the width: 24 points a line.
    double getContentSize(const platform::Value& array, double width) const;

    static constexpr double kEmojiWidth = 18;
    static constexpr double kLineHeight = 24;
    static constexpr double kFontSize = 16;

private:
    friend class platform::ModelBase;
    DataUtils() = default;

    bool isListen_ = false;
    std::optional<std::string> strActivityId_;
};
