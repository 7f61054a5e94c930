#pragma once

#include "core/BaseBoard.h"
#include "platform/base/Value.h"

#include <memory>
#include <string>

// What each student answered to a subjective question just asked in class: avatar, name and
// the answer's text, "未作答" for none. The list is fetched once, when the screen is built.
class SubjectiveQuestionResultViewController : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static constexpr int kTagAnswers = 706;
    static constexpr const char* kAnswersPath = "app/question/get_question_answer_list.action";
    static constexpr const char* kNoAnswer = "未作答";
    static constexpr double kNameHeight = 40;

    void setStrQuestionId(std::string id) { strQuestionId_ = std::move(id); }
    const std::string& strQuestionId() const { return strQuestionId_; }
    void setDictQuestion(platform::Value question) { dictQuestion_ = std::move(question); }
    const platform::Value& dictQuestion() const { return dictQuestion_; }
    const platform::Value& arrayResult() const { return arrayResult_; }
    platform::TableView* tableView() const { return tableView_.get(); }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_NaviBar(platform::UISignal& signal);
    // Replaces the base handling: none of these replies is the screen-cast's.
    void handleRequest(platform::FormRequest& request) override;
    void getTestDetail();

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;

    // The text shown for an answer, and the height it takes in a row of the main screen's width.
    static std::string answerText(const platform::Value& answer);
    static double answerHeight(const std::string& text);

private:
    void loadContent();
    std::shared_ptr<platform::TableViewCell> makeCell(const std::string& identifier) const;

    std::string strQuestionId_;
    platform::Value dictQuestion_;
    platform::Value arrayResult_;
    std::shared_ptr<platform::TableView> tableView_;
};
