/*
 * Lists one course's tests. It asks for that course's exam records by the "courseId" of the record
 * the course list handed over, and reads the list from the reply's "examRecordList". A chosen test
 * opens its result screen with that row's record.
 */
#include "exams/HTClassDetailBoard.h"

#include "exams/HTClassDetailCell.h"
#include "exams/HistoryRequest.h"
#include "exams/HistoryTestDetailBoard.h"
#include "platform/ui/InterfaceResource.h"

using namespace platform;

const ClassInfo& HTClassDetailBoard::classInfo()
{
    static const ClassInfo info("HTClassDetailBoard", &HistoryListBoard::classInfo());
    return info;
}

// The rows draw their own bottom lines.
const HistoryListBoard::Design& HTClassDetailBoard::design() const
{
    static const Design d{kPath, "HTClassDetailCell", HTClassDetailCell::kRowHeight, false, "examRecordList", false};
    return d;
}

// setDictTest must come before the views are made, since the title and this request both read
// dictTest_ at CREATE_VIEWS.
void HTClassDetailBoard::sendRequest() { HistoryRequest::send(this, kPath, "courseId", dictTest_["courseId"]); }

std::shared_ptr<ViewController> HTClassDetailBoard::nextScreen(const Value& record) const
{
    auto next = InterfaceResource::main().instantiate<HistoryTestDetailBoard>("HistoryTestDetailBoard");
    if (next) next->setDict(record);
    return next;
}
