/*
 * Lists the courses with test records. It sends a request with no extra field and takes the
 * reply's whole result as the list, shown as HistoryTestCell rows with single-line separators. A
 * chosen course opens an HTClassDetailBoard given that row's record.
 */
#include "exams/HistoryTestBoard.h"

#include "exams/HTClassDetailBoard.h"
#include "exams/HistoryRequest.h"
#include "exams/HistoryTestCell.h"
#include "platform/ui/InterfaceResource.h"

using namespace platform;

const ClassInfo& HistoryTestBoard::classInfo()
{
    static const ClassInfo info("HistoryTestBoard", &HistoryListBoard::classInfo());
    return info;
}

const HistoryListBoard::Design& HistoryTestBoard::design() const
{
    static const Design d{kPath, "HistoryTestCell", HistoryTestCell::kRowHeight, true, nullptr, true};
    return d;
}

void HistoryTestBoard::sendRequest() { HistoryRequest::send(this, kPath); }

std::shared_ptr<ViewController> HistoryTestBoard::nextScreen(const Value& record) const
{
    auto next = InterfaceResource::main().instantiate<HTClassDetailBoard>("HTClassDetailBoard");
    if (next) next->setDictTest(record);
    return next;
}
