/*
 * Fills HistoryListBoard's hooks for one course's questions. design gives the path, the cell, the
 * row height and the "questionRecordList" key. sendRequest asks by the stored courseId, and a
 * tapped record opens HistoryQuestionDetailBoard.
 */
#include "exams/HQClassDetailBoard.h"

#include "exams/HQClassDetailCell.h"
#include "exams/HistoryQuestionDetailBoard.h"
#include "exams/HistoryRequest.h"
#include "platform/ui/InterfaceResource.h"

using namespace platform;

const ClassInfo& HQClassDetailBoard::classInfo()
{
    static const ClassInfo info("HQClassDetailBoard", &HistoryListBoard::classInfo());
    return info;
}

const HistoryListBoard::Design& HQClassDetailBoard::design() const
{
    static const Design d{kPath, "HQClassDetailCell", HQClassDetailCell::kRowHeight, true, "questionRecordList", false};
    return d;
}

void HQClassDetailBoard::sendRequest() { HistoryRequest::send(this, kPath, "courseId", dict_["courseId"]); }

std::shared_ptr<ViewController> HQClassDetailBoard::nextScreen(const Value& record) const
{
    auto next = InterfaceResource::main().instantiate<HistoryQuestionDetailBoard>("HistoryQuestionDetailBoard");
    // If instantiation gives no screen, null is returned and nothing is set.
    if (next) next->setDict(record);
    return next;
}
