#pragma once

#include "platform/media/pdf/PdfWorker.h"

#include <cctype>
#include <string>
#include <vector>

// The worker's stand-in of tools/pdf-standin, built beside the worker, in one of its modes: for
// the length of a test, documents open and draw through it.
class PdfStandIn {
public:
    explicit PdfStandIn(const std::string& mode, const std::string& path = "")
    {
        std::vector<std::string> command = {program(), mode};
        if (!path.empty()) command.push_back(path);
        platform::PdfWorker::setProgramForTests(command);
    }
    ~PdfStandIn() { platform::PdfWorker::setProgramForTests({}); }

    static std::string program()
    {
        const std::string worker = platform::PdfWorker::programPath();
        return worker.substr(0, worker.rfind('/') + 1) + "pdf-standin";
    }

    // The descriptors of a list the stand-in made ("0,1,2").
    static std::vector<int> descriptors(const std::string& list)
    {
        std::vector<int> numbers;
        size_t at = 0;
        while (at < list.size() && std::isdigit(static_cast<unsigned char>(list[at]))) {
            size_t end = at;
            while (end < list.size() && std::isdigit(static_cast<unsigned char>(list[end]))) ++end;
            numbers.push_back(std::stoi(list.substr(at, end - at)));
            at = end + 1;
        }
        return numbers;
    }
    PdfStandIn(const PdfStandIn&) = delete;
    PdfStandIn& operator=(const PdfStandIn&) = delete;
};
