#pragma once

#include "platform/media/pdf/PdfWorker.h"

#include <string>
#include <vector>

// The worker's stand-in of tools/pdf-standin, built beside the worker, in one of its modes: for
// the length of a test, documents open and draw through it.
class PdfStandIn {
public:
    explicit PdfStandIn(const std::string& mode, const std::string& path = "")
    {
        const std::string worker = platform::PdfWorker::programPath();
        std::vector<std::string> command = {worker.substr(0, worker.rfind('/') + 1) + "pdf-standin", mode};
        if (!path.empty()) command.push_back(path);
        platform::PdfWorker::setProgramForTests(command);
    }
    ~PdfStandIn() { platform::PdfWorker::setProgramForTests({}); }
    PdfStandIn(const PdfStandIn&) = delete;
    PdfStandIn& operator=(const PdfStandIn&) = delete;
};
