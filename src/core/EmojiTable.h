#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The emoji table (the application's `dictFace`): each `EmojiToken`, a name in square
// brackets, to the file name of the bundle picture drawn in its place.
class EmojiTable {
public:
    // The application's table; start-up fills it from the bundle.
    static EmojiTable& shared();

    // "\r\n" lines of "image,token": further fields are ignored, a line without a token is
    // skipped, and when a token stands on two lines the later one wins.
    static EmojiTable fromText(std::string_view text);
    // The bundle resource "face" of type "txt"; empty when it is missing.
    static EmojiTable fromBundle();

    void set(std::string token, std::string image);
    // The picture of a token, nullptr when it is no token.
    const std::string* imageFor(std::string_view token) const;
    bool contains(std::string_view token) const { return imageFor(token) != nullptr; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Token and picture in the table's own order (first appearance).
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
    // The order in which text splitting tries the tokens: longest first, then by their bytes,
    // so that a token that begins another one never hides it and a split never depends on
    // the order of the lines.
    const std::vector<std::string>& matchOrder() const { return matchOrder_; }

private:
    void rebuildMatchOrder();

    std::vector<std::pair<std::string, std::string>> entries_;
    std::unordered_map<std::string, size_t> index_;
    std::vector<std::string> matchOrder_;
};
