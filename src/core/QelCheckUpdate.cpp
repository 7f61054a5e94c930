/*
 * Posts the school code and app kind to the platform host, reads the raw reply as percent-escaped
 * UTF-8 JSON, and compares its leading version number with this build's. A newer version shows one
 * of two tagged alerts, whose answer opens the download address from the reply kept in a static
 * slot; a failed request is only logged.
 */
#include "core/QelCheckUpdate.h"

#include "core/PercentEscapes.h"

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

// The must-update alert has a cancel button at index 0 and 更新 at index 1; the other alert has a
// single button.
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
    // Raw bytes, because the reply is decoded by replyText and not by the client.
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
    // Replaced on every reply that yields text, even when no offer follows.
    keptReplySlot() = platform::JsonCodec::parse(*text);
    const Value& info = keptReplySlot()["INFO"];
    const Value& version = info["version"];
    // A missing version, or one not above the local one, counts as up to date: a server "2.0.1"
    // reads as 2.0 against a local "1.9" at 1.9, so the offer is shown.
    if (version.isNothing() || leadingNumber(version.toText()) <= leadingNumber(localVersion())) {
        platform::ToastCenter::shared().showMessage(kUpToDate);
        return;
    }
    showOffer(info["mustUpdate"].toText() == "1");
}

void QelCheckUpdate::alertViewClickedButtonAtIndex(AlertView& alert, int index)
{
    if (alert.tag() == kMustUpdateTag) {
        // Cancel at index 0 does nothing, while the may-update alert opens the address on any
        // answer.
        if (index == 1) sureToUpdate();
    } else if (alert.tag() == kMayUpdateTag) {
        sureToUpdate();
    }
}

void QelCheckUpdate::sureToUpdate()
{
    const Value& url = keptReplySlot()["INFO"]["url"];
    // No address, or an empty one, leaves the button without effect.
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
    // " -1.2.3" walks past the space and the sign and stops at the second dot, so "1.2" is read
    // and the result is -1.2; "v2" gives an empty range that leaves number at 0.
    std::from_chars(version.data() + start, version.data() + i, number);
    return sign * number;
}

std::optional<std::string> QelCheckUpdate::replyText(std::string_view bytes)
{
    // The raw bytes are checked before decoding, and decode checks the decoded bytes again.
    if (!PercentEscapes::isUtf8(bytes)) return std::nullopt;
    std::optional<std::string> decoded = PercentEscapes::decode(bytes);
    if (!decoded) return std::nullopt;
    // Stripped after decoding, so escaped line breaks are removed too.
    std::erase_if(*decoded, [](char c) { return c == '\r' || c == '\n'; });
    return decoded;
}
