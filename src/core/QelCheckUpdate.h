#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class AlertView;
}

// Asks the platform host whether a newer version of the application exists and offers it;
// the offer's button opens the download address in the user's browser. There are no
// instances: the check is a class operation, and the last reply is kept for the button.
class QelCheckUpdate {
public:
    static constexpr const char* kVersionPath = "app/download/get_app_version.action";
    static constexpr int kMustUpdateTag = 10000;
    static constexpr int kMayUpdateTag = 10001;
    static constexpr const char* kParseFailed = "更新接口返回数据JSON解析失败!";
    static constexpr const char* kUpToDate = "已是最新版本";

    // Starts the check and returns at once. An absent school code leaves the field out.
    static void checkVerBySchoolCode(const platform::Value& schoolCode, int appType, int systemType, int machineType);
    // The offers' buttons.
    static void alertViewClickedButtonAtIndex(platform::AlertView& alert, int index);
    // Opens `INFO`.`url` of the kept reply, when it is a web address.
    static void sureToUpdate();

    // The reply of the last check that brought text (absent when that text was not JSON).
    static const platform::Value& keptReply();
    static void forgetKeptReply();

    // The version this build compares against: the build's own, unless a test set another
    // (nullopt brings the build's back).
    static std::string localVersion();
    static void setLocalVersion(std::optional<std::string> version);

    // The leading decimal number of a version text: "1.2.3" counts as 1.2 and "1.10" as 1.1;
    // no number reads 0.
    static double leadingNumber(std::string_view version);
    // The reply bytes as text: UTF-8 with percent escapes decoded and every "\r" and "\n"
    // removed; nullopt when they are not UTF-8 or an escape does not decode.
    static std::optional<std::string> replyText(std::string_view bytes);

private:
    static void handleReply(const std::string& bytes);
};
