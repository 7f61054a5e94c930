/*
 * Lists the courses with question records. It sends a request with no extra field and takes the
 * reply's whole result as the list, shown as HistoryQuestionCell rows without table separators. A
 * chosen course opens an HQClassDetailBoard given that row's record.
 */
#include "exams/HistoryQuestionBoard.h"

#include "exams/HQClassDetailBoard.h"
#include "exams/HistoryQuestionCell.h"
#include "exams/HistoryRequest.h"
#include "platform/ui/InterfaceResource.h"

using namespace platform;

const ClassInfo& HistoryQuestionBoard::classInfo()
{
    static const ClassInfo info("HistoryQuestionBoard", &HistoryListBoard::classInfo());
    return info;
}

// The rows draw their own bottom lines.
const HistoryListBoard::Design& HistoryQuestionBoard::design() const
{
    static const Design d{kPath, "HistoryQuestionCell", HistoryQuestionCell::kRowHeight, false, nullptr, true};
    return d;
}

void HistoryQuestionBoard::sendRequest() { HistoryRequest::send(this, kPath); }

std::shared_ptr<ViewController> HistoryQuestionBoard::nextScreen(const Value& record) const
{
    auto next = InterfaceResource::main().instantiate<HQClassDetailBoard>("HQClassDetailBoard");
    if (next) next->setDict(record);
    return next;
}
