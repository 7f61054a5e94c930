/*
 * Lists each student's answer to a subjective question. The request goes out once, when the views
 * are built, with the id set by setStrQuestionId. A good reply replaces arrayResult_ and reloads
 * the table. Row heights and cell layout both come from answerHeight over the same answer text, so
 * each cell fills the height its row is given.
 */
#include "exams/SubjectiveQuestionResultViewController.h"

#include "core/ReplyHandler.h"
#include "core/ServerRequest.h"
#include "platform/net/FormRequest.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/WebImage.h"

using namespace platform;

namespace {

// Subviews are found again by these tags in a cell that has been dequeued.
enum : int { kAvatarTag = 1, kNameTag = 2, kAnswerTag = 3 };
constexpr double kAvatarX = 10, kAvatarSide = 30, kNameTop = 5, kRowPadding = 15;
Font answerFont() { return Font::system(15); }

// Text starts 10 points right of the avatar: 10 + 30 + 10 = 50.
double nameX() { return kAvatarX + kAvatarSide + 10; }
// On a 375-point screen this gives 375 - 30 - 40 = 305 points of text width.
double nameWidth() { return MainScreen::width() - 30 - (kAvatarX + kAvatarSide); }

}  // namespace

const ClassInfo& SubjectiveQuestionResultViewController::classInfo()
{
    static const ClassInfo info("SubjectiveQuestionResultViewController", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &SubjectiveQuestionResultViewController::handleUISignal_ScreenBoard),
                                    handler("NaviBar", &SubjectiveQuestionResultViewController::handleUISignal_NaviBar),
                                });
    return info;
}

void SubjectiveQuestionResultViewController::handleUISignal_ScreenBoard(UISignal& signal)
{
    if (signal.is(CREATE_VIEWS())) {
        showNaviBar();
        loadContent();
        showBackBtn();
        setTitle("答题结果");
        // The request follows loadContent, so tableView_ exists when the reply reloads it.
        getTestDetail();
    }
    BaseBoard::handleUISignal_ScreenBoard(signal);
}

void SubjectiveQuestionResultViewController::handleUISignal_NaviBar(UISignal& signal)
{
    if (signal.is(NaviBar::LEFT_TOUCHED()))
        if (BoardStack* s = stack()) s->pop(true);
}

// As tall as the screen's own view, and kept so when the bars take their room: one of the main
// screen's height would reach under them, and its last rows could never be scrolled into sight.
void SubjectiveQuestionResultViewController::loadContent()
{
    tableView_ = make<TableView>(Rect{0, 0, MainScreen::width(), view()->height()});
    tableView_->setAutoresizingMask(FlexibleHeight);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);
}

void SubjectiveQuestionResultViewController::getTestDetail()
{
    // Asks for one page of at most 100 answers from offset 0; no further page is requested.
    ServerRequest::signedIn(this, kAnswersPath)
        .field("questionRecordId", strQuestionId_)
        .field("pageOffset", "0")
        .field("pageSize", "100")
        .send(kTagAnswers);
}

void SubjectiveQuestionResultViewController::handleRequest(FormRequest& request)
{
    ReplyHandler::Reply reply = ReplyHandler::read(request);
    // A failure shows the network alert whatever the tag. A pending reply, or a good one with
    // another tag, changes nothing.
    if (reply.failed()) {
        ReplyHandler::showNetworkAlert();
    } else if (reply.succeeded() && request.tag() == kTagAnswers) {
        // The whole list is replaced, not appended to.
        arrayResult_ = reply.envelope.result();
        tableView_->reloadData();
    }
}

// ---- rows ----

std::string SubjectiveQuestionResultViewController::answerText(const Value& answer)
{
    std::string text = answer["answerContent"].toText();
    // An empty or absent answerContent shows as kNoAnswer, so it still takes one line of height.
    return text.empty() ? kNoAnswer : text;
}

double SubjectiveQuestionResultViewController::answerHeight(const std::string& text)
{
    // Measured in the same width the answer label gets, with the height bounded only by
    // mostTextHeight.
    return TextMeasurer::textSize(text, answerFont(), {nameWidth(), MainScreen::mostTextHeight()}).height;
}

int SubjectiveQuestionResultViewController::numberOfRows(TableView&, int)
{
    // A result that is not an array gives no rows.
    return arrayResult_.isArray() ? static_cast<int>(arrayResult_.count()) : 0;
}

std::optional<double> SubjectiveQuestionResultViewController::heightForRow(TableView&, IndexPath path)
{
    // Row height is text height + 40 + 15. A 36-point answer gives a 91-point row. It must match
    // the frame cellForRow gives the cell.
    return answerHeight(answerText(arrayResult_[path.row])) + kNameHeight + kRowPadding;
}

// Each row has a cell of its own, so a scrolled list never shows one student's picture on
// another's row while it loads.
std::shared_ptr<TableViewCell> SubjectiveQuestionResultViewController::cellForRow(TableView& table, IndexPath path)
{
    const std::string identifier = "cell" + std::to_string(path.row);
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) cell = makeCell(identifier);
    const Value& answer = arrayResult_[path.row];
    const std::string text = answerText(answer);
    // Measured again with the same inputs as heightForRow, so the label matches its row.
    const double height = answerHeight(text);

    auto* avatar = dynamic_cast<ImageView*>(cell->contentView()->viewWithTag(kAvatarTag));
    // default_avatar shows while the picture at stuPicUrl loads, or if it never does.
    setImageWithURL(*avatar, answer["stuPicUrl"].toText(), "default_avatar");
    dynamic_cast<Label*>(cell->contentView()->viewWithTag(kNameTag))->setText(answer["stuName"].toText());
    auto* answerLabel = dynamic_cast<Label*>(cell->contentView()->viewWithTag(kAnswerTag));
    answerLabel->setText(text);
    // The answer sits under the name at y = 5 + 40 = 45. This leaves 10 points below it in a row
    // of height + 55.
    answerLabel->setFrame({nameX(), kNameTop + kNameHeight, nameWidth(), height});
    cell->setFrame({0, 0, MainScreen::width(), height + kNameHeight + kRowPadding});
    return cell;
}

// Only the fixed parts are laid out here; the text and the answer label's frame are set in
// cellForRow on every use.
std::shared_ptr<TableViewCell> SubjectiveQuestionResultViewController::makeCell(const std::string& identifier) const
{
    auto cell = make<TableViewCell>(CellStyle::Default, identifier);
    cell->setSelectionStyle(CellSelectionStyle::None);

    auto avatar = make<ImageView>(Rect{kAvatarX, 10, kAvatarSide, kAvatarSide});
    // A radius of half the 30-point side, 15, with clipping makes the avatar round.
    avatar->setCornerRadius(kAvatarSide / 2);
    avatar->setClipsToBounds(true);
    avatar->setTag(kAvatarTag);
    cell->contentView()->addSubview(avatar);

    auto name = make<Label>(Rect{nameX(), kNameTop, nameWidth(), kNameHeight});
    name->setTag(kNameTag);
    cell->contentView()->addSubview(name);

    auto answer = make<Label>();
    answer->setFont(answerFont());
    // Zero lines lets the answer wrap to any height the frame allows.
    answer->setNumberOfLines(0);
    answer->setTag(kAnswerTag);
    cell->contentView()->addSubview(answer);
    return cell;
}
