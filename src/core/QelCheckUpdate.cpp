#include "core/QelCheckUpdate.h"

#include "platform/base/AppSettings.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Log.h"
#include "platform/base/UrlOpener.h"
#include "platform/net/JsonWebClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ToastCenter.h"

#include <cctype>
#include <charconv>

using platform::AlertView;
using platform::Value;

namespace {

Value& keptReplySlot()
{
    static auto* kept = new Value();
    return *kept;
}

std::optional<std::string>& localVersionOverride()
{
    static auto* version = new std::optional<std::string>();
    return *version;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t point = 0;
        if ((lead & 0xE0) == 0xC0)
            length = 2, point = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, point = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, point = lead & 0x07;
        else
            return false;
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

void showOffer(bool mustUpdate)
{
    std::shared_ptr<AlertView> alert;
    if (mustUpdate) {
        alert = platform::make<AlertView>("更新", "有新版本可供下载", "取消", std::vector<std::string>{"更新"});
        alert->setTag(QelCheckUpdate::kMustUpdateTag);
    } else {
        alert = platform::make<AlertView>("更新", "有新的版本更新", "确定");
        alert->setTag(QelCheckUpdate::kMayUpdateTag);
    }
    alert->setHandler([](AlertView& shown, int index) { QelCheckUpdate::alertViewClickedButtonAtIndex(shown, index); });
    alert->show();
}

}  // namespace

void QelCheckUpdate::checkVerBySchoolCode(const Value& schoolCode, int appType, int systemType, int machineType)
{
    Value parameters = Value::dict({{"schoolCode", schoolCode},
                                    {"appType", std::to_string(appType)},
                                    {"systemType", std::to_string(systemType)},
                                    {"machineType", std::to_string(machineType)}});
    platform::JsonWebClient client;
    client.setReplyKind(platform::JsonWebClient::ReplyKind::RawBytes);
    client.post(
        nullptr, platform::AppSettings::platformHost() + kVersionPath, parameters,
        [](const Value& reply) { handleReply(reply.bytes()); },
        [](const std::string& error) { platform::debugLog("update check failed: %s\n", error.c_str()); });
}

void QelCheckUpdate::handleReply(const std::string& bytes)
{
    std::optional<std::string> text = replyText(bytes);
    if (!text || text->empty()) {
        platform::HudToast::shared().showFailure(kParseFailed);
        return;
    }
    keptReplySlot() = platform::JsonCodec::parse(*text);
    const Value& info = keptReplySlot()["INFO"];
    const Value& version = info["version"];
    if (version.isNothing() || leadingNumber(version.toText()) <= leadingNumber(localVersion())) {
        platform::ToastCenter::shared().showMessage(kUpToDate);
        return;
    }
    showOffer(info["mustUpdate"].toText() == "1");
}

void QelCheckUpdate::alertViewClickedButtonAtIndex(AlertView& alert, int index)
{
    if (alert.tag() == kMustUpdateTag) {
        if (index == 1) sureToUpdate();
    } else if (alert.tag() == kMayUpdateTag) {
        sureToUpdate();
    }
}

void QelCheckUpdate::sureToUpdate()
{
    const Value& url = keptReplySlot()["INFO"]["url"];
    if (!url.isText() || url.toText().empty()) return;
    platform::UrlOpener::open(url.toText());
}

const Value& QelCheckUpdate::keptReply() { return keptReplySlot(); }

void QelCheckUpdate::forgetKeptReply() { keptReplySlot() = Value(); }

std::string QelCheckUpdate::localVersion() { return localVersionOverride().value_or(TEACHER_VERSION); }

void QelCheckUpdate::setLocalVersion(std::optional<std::string> version) { localVersionOverride() = std::move(version); }

double QelCheckUpdate::leadingNumber(std::string_view version)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    while (i < version.size() && std::isspace(static_cast<unsigned char>(version[i]))) ++i;
    double sign = 1;
    if (i < version.size() && (version[i] == '+' || version[i] == '-')) sign = version[i++] == '-' ? -1 : 1;
    size_t start = i;
    while (i < version.size() && isDigit(version[i])) ++i;
    if (i < version.size() && version[i] == '.') {
        ++i;
        while (i < version.size() && isDigit(version[i])) ++i;
    }
    // Independent of the locale's decimal mark, unlike strtod.
    double number = 0;
    std::from_chars(version.data() + start, version.data() + i, number);
    return sign * number;
}

std::optional<std::string> QelCheckUpdate::replyText(std::string_view bytes)
{
    if (!isUtf8(bytes)) return std::nullopt;
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '%') {
            int high = i + 1 < bytes.size() ? hexValue(bytes[i + 1]) : -1;
            int low = i + 2 < bytes.size() ? hexValue(bytes[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c != '\r' && c != '\n') text += c;
    }
    // The escapes must make UTF-8 too.
    if (!isUtf8(text)) return std::nullopt;
    return text;
}
