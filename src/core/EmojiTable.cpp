/*
 * Keeps the emoji tokens in first-appearance order, with a hash index from token to position for
 * lookups. A match order is rebuilt each time a new token arrives. Replacing a known token's
 * picture changes neither order. shared lives until the process ends.
 */
#include "core/EmojiTable.h"

#include "platform/gfx/Bundle.h"

#include <algorithm>

EmojiTable& EmojiTable::shared()
{
    static EmojiTable* table = new EmojiTable();   // lives to the end of the process
    return *table;
}

EmojiTable EmojiTable::fromText(std::string_view text)
{
    EmojiTable table;
    while (!text.empty()) {
        // Lines end only at "\r\n": from "a.png,[smile],x\r\nb.png" only [smile] → a.png is kept,
        // and the second line is skipped because it has no comma.
        size_t end = text.find("\r\n");
        std::string_view line = text.substr(0, end);
        // A last line without "\r\n" is taken whole, and the loop then ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
        size_t comma = line.find(',');
        if (comma == std::string_view::npos) continue;
        std::string_view image = line.substr(0, comma);
        std::string_view token = line.substr(comma + 1);
        // The token ends at the next comma, so "a.png,[smile],x" yields "[smile]".
        token = token.substr(0, token.find(','));
        if (token.empty()) continue;
        table.set(std::string(token), std::string(image));
    }
    return table;
}

EmojiTable EmojiTable::fromBundle()
{
    auto text = platform::Bundle::readText("face", "txt");
    return text ? fromText(*text) : EmojiTable();
}

void EmojiTable::set(std::string token, std::string image)
{
    // A repeated token keeps its first position and takes the newer picture.
    if (auto found = index_.find(token); found != index_.end()) {
        entries_[found->second].second = std::move(image);
        return;
    }
    index_.emplace(token, entries_.size());
    entries_.emplace_back(std::move(token), std::move(image));
    // The match order is rebuilt only for a new token, with one full sort per insert.
    rebuildMatchOrder();
}

const std::string* EmojiTable::imageFor(std::string_view token) const
{
    auto found = index_.find(std::string(token));
    return found == index_.end() ? nullptr : &entries_[found->second].second;
}

void EmojiTable::rebuildMatchOrder()
{
    matchOrder_.clear();
    for (const auto& entry : entries_) matchOrder_.push_back(entry.first);
    std::sort(matchOrder_.begin(), matchOrder_.end(), [](const std::string& a, const std::string& b) {
        // "[ab]" sorts before "[a]"; tokens of equal length fall back to byte order.
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
}
