/*
 * Registers factories with the "Main" interface resource: screens by identifier, table cells by
 * reuse identifier and views by name. Most go through three small templates that wrap make<T> in a
 * captureless lambda, so every lookup builds a fresh object. The bank cells and the two workmate
 * cells use their own factories instead. registerScreens is meant to be called once, at start-up.
 */
#include "core/shell/MainInterface.h"

#include "campus/PersonalCenterCell.h"
#include "campus/PersonalCenterHeadView.h"
#include "campus/RankingCell.h"
#include "campus/RankingHeadView.h"
#include "campus/MyCheckinBoard.h"
#include "campus/StudentHomePageBoard.h"
#include "campus/TeacherHomeCell.h"
#include "campus/TeacherHomePageViewController.h"
#include "campus/PersonalCenterViewController.h"
#include "campus/chooseBuildingAndFloor.h"
#include "exams/HQClassDetailBoard.h"
#include "exams/HQClassDetailCell.h"
#include "exams/BankCellPrototypes.h"
#include "exams/HTClassDetailBoard.h"
#include "exams/HTClassDetailCell.h"
#include "exams/HistoryQuestionBoard.h"
#include "exams/HistoryQuestionCell.h"
#include "exams/HistoryQuestionDetailBoard.h"
#include "exams/HistoryTestBoard.h"
#include "exams/HistoryTestCell.h"
#include "exams/HistoryTestDetailBoard.h"
#include "exams/QuestionBoard.h"
#include "exams/QuestionDetailBoard.h"
#include "exams/SearchAcademyBoard.h"
#include "exams/SubjectiveQuestionResultViewController.h"
#include "exams/TestBoard.h"
#include "exams/TestDetailBoard.h"
#include "inclass/PaintViewController.h"
#include "inclass/ResourceBoard.h"
#include "messaging/SchoolTeacherViewController.h"
#include "messaging/UserInfoBoard.h"
#include "messaging/WorkMatePrototypes.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/TableViewCell.h"
#include "public/SettingBoard.h"
#include "timetable/CurriculumBoard.h"

using namespace platform;

namespace {

// The lambda captures nothing, so each call of the factory makes a new T.
template <class T>
void add(InterfaceResource& resource, const char* identifier)
{
    resource.registerScreen(identifier, [] { return make<T>(); });
}

template <class T>
void addCell(InterfaceResource& resource, const char* reuseIdentifier)
{
    resource.registerCell(reuseIdentifier, [] { return make<T>(); });
}

template <class T>
void addView(InterfaceResource& resource, const char* name)
{
    resource.registerView(name, [] { return make<T>(); });
}

}  // namespace

void MainInterface::registerScreens()
{
    // Every registration below goes into this one resource.
    InterfaceResource& resource = InterfaceResource::main();
    add<ResourceBoard>(resource, "ResourceBoard");
    add<PaintViewController>(resource, "PaintViewController");
    add<QuestionBoard>(resource, "QuestionBoard");
    add<TestBoard>(resource, "TestBoard");
    add<SearchAcademyBoard>(resource, "SearchAcademyBoard");
    add<HistoryTestBoard>(resource, "HistoryTestBoard");
    add<HistoryQuestionBoard>(resource, "HistoryQuestionBoard");
    add<HTClassDetailBoard>(resource, "HTClassDetailBoard");
    add<HistoryTestDetailBoard>(resource, "HistoryTestDetailBoard");
    add<HQClassDetailBoard>(resource, "HQClassDetailBoard");
    add<HistoryQuestionDetailBoard>(resource, "HistoryQuestionDetailBoard");
    add<TestDetailBoard>(resource, "TestDetailBoard");
    add<QuestionDetailBoard>(resource, "QuestionDetailBoard");
    add<SubjectiveQuestionResultViewController>(resource, "SubjectiveQuestionResultViewController");
    // One cell is registered for each identifier in the list; the lambda captures the identifier
    // so that BankCellPrototypes::make builds the matching prototype.
    for (const char* identifier : BankCellPrototypes::kIdentifiers)
        resource.registerCell(identifier, [identifier] { return BankCellPrototypes::make(identifier); });
    addCell<HistoryTestCell>(resource, "HistoryTestCell");
    addCell<HTClassDetailCell>(resource, "HTClassDetailCell");
    addCell<HistoryQuestionCell>(resource, "HistoryQuestionCell");
    addCell<HQClassDetailCell>(resource, "HQClassDetailCell");
    add<SchoolTeacherViewController>(resource, "SchoolTeacherViewController");
    add<TeacherHomePageViewController>(resource, "TeacherHomePageViewController");
    // The reuse identifier comes from the cell class's own constant, so this registration follows
    // whatever that constant names.
    addCell<TeacherHomeCell>(resource, TeacherHomeCell::kIdentifier);
    add<MyCheckinBoard>(resource, "MyCheckinBoard");
    add<StudentHomePageBoard>(resource, "StudentHomePageBoard");
    // What the screens' menu and screen cast open.
    add<UserInfoBoard>(resource, "UserInfoBoard");
    add<CurriculumBoard>(resource, "CurriculumBoard");
    add<SettingBoard>(resource, "SettingBoard");
    add<PersonalCenterViewController>(resource, "PersonalCenterViewController");
    add<chooseBuildingAndFloor>(resource, "chooseBuildingAndFloor");
    // These two cells use WorkMatePrototypes functions directly as factories, under lower-case
    // names, instead of make<T>.
    resource.registerCell("school_section", &WorkMatePrototypes::schoolSection);
    resource.registerCell("teacher_cell", &WorkMatePrototypes::teacherCell);
    // A plain TableViewCell is registered under the search screen's cell identifier.
    addCell<TableViewCell>(resource, SearchAcademyBoard::kCellIdentifier);
    // The views are registered by name, so they are looked up apart from the screens and cells.
    addView<PersonalCenterHeadView>(resource, "PersonalCenterHeadView");
    addView<PersonalCenterCell>(resource, "PersonalCenterCell");
    addView<RankingHeadView>(resource, "RankingHeadView");
    addView<RankingCell>(resource, "RankingCell");
}
