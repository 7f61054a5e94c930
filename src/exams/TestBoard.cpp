/*
 * Makes the test bank a BankBoard driven wholly by kKind, and opens a TestDetailBoard for a tapped
 * row. It also answers an EXPAND signal by asking the server for one folder's tests.
 */
#include "exams/TestBoard.h"

#include "core/ServerRequest.h"
#include "exams/TestDetailBoard.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/UISignal.h"

using namespace platform;

const BankKind TestBoard::kKind{
    .title = "测验",
    .paneTitles = {"课程测验", "我的测验", "学校测验"},
    .listKey = "examList",
    .classPath = "app/exam/get_course_exam.action",
    .myPath = "app/tag/get_exam_by_tag.action",
    .schoolPath = "app/exam/get_school_exam.action",
    .sessionOnClassList = true,
    .rowImage = "text-normal",
    .folderImageFills = false,
    .refetchesOnSwitch = false,
    .emptiesOnSubTap = false,
    .redrawsOnNoData = false,
};

TestBoard::TestBoard() : BankBoard(kKind) {}

const ClassInfo& TestBoard::classInfo()
{
    // Built once, with BankBoard's ClassInfo as parent. Signals of the "TestBoard" group reach
    // handleUISignal_TestBoard.
    static const ClassInfo info("TestBoard", &BankBoard::classInfo(),
                                {
                                    handler("TestBoard", &TestBoard::handleUISignal_TestBoard),
                                });
    return info;
}

std::string TestBoard::EXPAND() { return signalName("TestBoard", "EXPAND"); }

// Its reply changes nothing.
void TestBoard::handleUISignal_TestBoard(UISignal& signal)
{
    // Any other signal of the group is dropped.
    if (!signal.is(EXPAND())) return;
    // Asks for the first 100 entries of the folder whose "id" the signal's object carries; the
    // reply comes back under kTagExpand.
    ServerRequest::signedIn(this, kExpandPath)
        .field("tagId", signal.object()["id"])
        .field("pageOffset", "0")
        .field("pageSize", "100")
        .send(kTagExpand);
}

std::shared_ptr<ViewController> TestBoard::detailScreenFor(const Value& record)
{
    // Null when the resource can't make the screen; null is then what the caller gets.
    auto screen = InterfaceResource::main().instantiate<TestDetailBoard>("TestDetailBoard");
    // The row goes in as it came; TestDetailBoard takes its exam id from "examId", or from "id"
    // when that is missing.
    if (screen) screen->loadDetailFromDic(record);
    return screen;
}
