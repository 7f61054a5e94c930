// The emoji table's text (face.txt) as the bundle reads it: every token it keeps is found
// again, and the splitting order holds each token once.
#include "core/EmojiTable.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EmojiTable table = EmojiTable::fromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (table.entries().size() != table.size() || table.matchOrder().size() != table.size()) std::abort();
    for (const auto& [token, image] : table.entries()) {
        const std::string* found = table.imageFor(token);
        if (!found || *found != image) std::abort();
    }
    return 0;
}
