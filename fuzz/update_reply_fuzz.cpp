// The update check's reply: percent escapes decoded into UTF-8 text, read as JSON, and its
// version compared with ours by leading number.
#include "core/QelCheckUpdate.h"
#include "platform/base/JsonCodec.h"
#include "platform/net/HttpText.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void checkVersion(std::string_view version)
{
    if (std::isnan(QelCheckUpdate::leadingNumber(version))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkVersion(bytes);
    std::optional<std::string> text = QelCheckUpdate::replyText(bytes);
    if (text) {
        if (text->size() > bytes.size() || text->find_first_of("\r\n") != std::string::npos) std::abort();
        // Our own escaping of the decoded text decodes to the same text.
        if (QelCheckUpdate::replyText(platform::percentEncode(*text)) != text) std::abort();
        const platform::Value reply = platform::JsonCodec::parse(*text);
        checkVersion(reply["INFO"]["version"].toText());
    }
    return 0;
}
