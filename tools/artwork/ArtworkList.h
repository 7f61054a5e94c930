#pragma once

// Reads the description of the application's pictures (resources/artwork/artwork.txt): one
// picture a line, "name WIDTHxHEIGHT shape colour [key=value ...]". Shared by the tool that
// draws them and the test that checks them, so both read the same list the same way.

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace artwork {

struct Picture {
    std::string name;
    double width = 0, height = 0;   // points
    std::string shape;
    std::string colour;
    std::map<std::string, std::string> options;
    int number = 0;                 // for names made from a range: the number, else 0
    int line = 0;

    std::string option(const std::string& key, const std::string& fallback = {}) const
    {
        auto found = options.find(key);
        return found == options.end() ? fallback : found->second;
    }
    double numberOption(const std::string& key, double fallback) const
    {
        auto found = options.find(key);
        return found == options.end() ? fallback : std::stod(found->second);
    }
    // The stretch caps (left, top) the code uses, when the line names them.
    std::optional<std::pair<double, double>> caps() const
    {
        double left = 0, top = 0;
        auto found = options.find("caps");
        if (found == options.end() || std::sscanf(found->second.c_str(), "%lf,%lf", &left, &top) != 2)
            return std::nullopt;
        return std::pair{left, top};
    }
};

// Splits a line into words; a word may hold a double-quoted part with spaces (text="a b").
inline std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// The pictures of the list; an error names the line that does not read.
inline std::vector<Picture> readList(std::istream& in, std::string& error)
{
    std::vector<Picture> pictures;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const auto first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos || text[first] == '#') continue;   // blank or a comment
        const std::vector<std::string> words = splitWords(text);
        if (words.empty()) continue;
        Picture picture;
        picture.line = number;
        if (words.size() < 4 || std::sscanf(words[1].c_str(), "%lfx%lf", &picture.width, &picture.height) != 2 ||
            picture.width <= 0 || picture.height <= 0) {
            error = "line " + std::to_string(number) + " does not read: " + text;
            return {};
        }
        picture.shape = words[2];
        picture.colour = words[3];
        for (size_t i = 4; i < words.size(); ++i) {
            const auto equals = words[i].find('=');
            if (equals == std::string::npos) {
                error = "line " + std::to_string(number) + ": \"" + words[i] + "\" is not key=value";
                return {};
            }
            picture.options[words[i].substr(0, equals)] = words[i].substr(equals + 1);
        }
        // name_{A..B}: one picture per number.
        const std::string& name = words[0];
        int from = 0, to = 0;
        const auto brace = name.find('{');
        if (brace != std::string::npos && std::sscanf(name.c_str() + brace, "{%d..%d}", &from, &to) == 2) {
            for (int n = from; n <= to; ++n) {
                Picture one = picture;
                one.name = name.substr(0, brace) + std::to_string(n);
                one.number = n;
                pictures.push_back(one);
            }
        } else {
            picture.name = name;
            pictures.push_back(picture);
        }
    }
    return pictures;
}

inline std::vector<Picture> readListFile(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return {};
    }
    return readList(in, error);
}

}  // namespace artwork
