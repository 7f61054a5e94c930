#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace schoolsim {

using SimFields = std::vector<std::pair<std::string, std::string>>;

// A file part of a multipart request.
struct SimFilePart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string bytes;
};

// One HTTP request as the simulator received it.
struct SimRequest {
    std::uint64_t sequence = 0;   // 1, 2, ... in order of arrival
    std::string time;             // UTC, "2024-05-01T08:00:00.123Z"
    std::string method;
    std::string path;             // without leading "/" (see SimFixtures for the rule)
    std::string target;           // the request target exactly as sent
    std::string query;            // raw query text, without "?"
    SimFields queryFields;        // decoded, in the order sent
    SimFields fields;             // form fields (url-encoded or multipart), in the order sent
    std::vector<SimFilePart> files;
    std::vector<std::string> partNames;   // every multipart part, fields and files, in order
    SimFields headers;
    std::string contentType;
    std::string body;             // raw body unless multipart
    int connection = 0;           // the server-side connection it came on (1, 2, ...)
    // One more than the latest round answered when it arrived: requests a client makes at once
    // share a round, one it makes after an answer came is in a later round. A client's rounds
    // tell how many answers it waited for one after another.
    int round = 0;

    // First value of a form field, or of a query field when there is no such form field.
    std::string field(std::string_view name) const;
    bool hasField(std::string_view name) const;
    std::vector<std::string> fieldNames() const;
    std::vector<std::string> queryNames() const;
    // Header by name, ignoring case.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

}  // namespace schoolsim
