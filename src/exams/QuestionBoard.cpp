/*
 * Hands the question bank's settings to the shared bank screen and opens the detail screen of a
 * tapped question. The constructor passes kKind to BankBoard, which does the listing; the only
 * behaviour here is detailScreenFor.
 */
#include "exams/QuestionBoard.h"

#include "exams/QuestionDetailBoard.h"
#include "platform/ui/InterfaceResource.h"

using namespace platform;

// The bank's settings, read by BankBoard: the three pane titles, the list key in replies, the
// three request paths and the switches for refetching, emptying and redrawing.
const BankKind QuestionBoard::kKind{
    .title = "提问",
    .paneTitles = {"课程提问", "我的提问", "学校提问"},
    .listKey = "questionList",
    .classPath = "app/question/get_course_question.action",
    .myPath = "app/question/get_question_by_tag.action",
    .schoolPath = "app/question/get_school_question.action",
    .sessionOnClassList = false,
    .rowImage = "question",
    .folderImageFills = true,
    .refetchesOnSwitch = true,
    .emptiesOnSubTap = true,
    .redrawsOnNoData = true,
};

QuestionBoard::QuestionBoard() : BankBoard(kKind) {}

const ClassInfo& QuestionBoard::classInfo()
{
    static const ClassInfo info("QuestionBoard", &BankBoard::classInfo());
    return info;
}

// Returns null when the interface resource cannot build the screen; the row is then loaded into
// nothing.
std::shared_ptr<ViewController> QuestionBoard::detailScreenFor(const Value& record)
{
    auto screen = InterfaceResource::main().instantiate<QuestionDetailBoard>("QuestionDetailBoard");
    if (screen) screen->loadDetailFromObj(record);
    return screen;
}
