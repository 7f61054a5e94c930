#include "public/NotesCell.h"

#include "core/BaseLabel.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MainScreen.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace platform;

namespace {

const Font kTitleFont = Font::boldSystem(16);
const Font kContentFont = Font::system(13);
const Color kNoteGrey = Color::rgb(121, 121, 121);
// The head above the card, and the card's margins around its two texts.
constexpr double kCardTop = 49, kCardInset = 8, kTextGap = 5;
constexpr double kRowExtra = 80, kCardShorter = 55;

// Texts of a notice up to this many bytes in all are measured whole on the run loop: a few
// milliseconds at most.
constexpr size_t kMeasuredAtOnceBytes = 4096;

// A card shows at most this many lines of a text (a few hundred screens): past them a text's
// lines are not kept, so drawing a row never lays out more, even where a text of hundreds of
// thousands of lines was measured whole without keeping them. The row keeps its whole height.
constexpr int kMostLinesShown = 10000;

// The height of the lines that end within the limit (of all of them without one), and of at
// most `lines` of them when that is not 0.
double wrappedHeight(const std::string& text, const Font& font, double width, double limit = TextMeasurer::kNoLimit,
                     int lines = 0)
{
    return TextMeasurer::textSize(text, font, {width, limit}, lines).height;
}

std::shared_ptr<Label> label(Rect frame, const Font& font, Color color)
{
    auto made = BaseLabel::initLabel("", font, color, TextAlignment::Left);
    made->setFrame(frame);
    return made;
}

}  // namespace

const ClassInfo& NotesCell::classInfo()
{
    static const ClassInfo info("NotesCell", &TableViewCell::classInfo(), {});
    return info;
}

double NotesCell::textWidth() { return MainScreen::width() - 34; }

double NotesCell::rowHeight(const Value& note) { return rowHeight(note["title"].toText(), note["description"].toText()); }

double NotesCell::rowHeight(const std::string& title, const std::string& description)
{
    return wrappedHeight(title, kTitleFont, textWidth()) + wrappedHeight(description, kContentFont, textWidth()) +
           kRowExtra;
}

bool NotesCell::measuresAtOnce(const std::string& title, const std::string& description)
{
    return title.size() + description.size() <= kMeasuredAtOnceBytes;
}

double NotesCell::firstRowHeight(const std::string& title, const std::string& description)
{
    const double screen = MainScreen::height();
    return wrappedHeight(title, kTitleFont, textWidth(), screen) +
           wrappedHeight(description, kContentFont, textWidth(), screen) + kRowExtra;
}

void NotesCell::writeHeight(const Value& note) { writeHeight(note, rowHeight(note)); }

void NotesCell::writeHeight(const Value& note, double height)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", height);
    note.set("height", std::string(text));
}

void NotesCell::initSelf()
{
    const double W = MainScreen::width();
    source_ = label({10, 8, W - 110, 20}, Font::boldSystem(16), Color::rgb(73, 172, 28));
    eye_ = std::make_shared<ImageView>(Rect{W - 90, 10, 16, 16});
    eye_->setImageNamed("eye");
    count_ = label({W - 70, 8, 60, 20}, Font::system(15), kNoteGrey);
    time_ = label({10, 28, 200, 16}, kContentFont, kNoteGrey);
    bg_ = std::make_shared<ImageView>(Rect{9, kCardTop, W - 18, 0});
    bg_->setImage(Image::named("noti_bg")->stretchable(0, 8));
    title_ = label({}, kTitleFont, Color::rgb(38, 38, 38));
    content_ = label({}, kContentFont, kNoteGrey);
    title_->setNumberOfLines(kMostLinesShown);
    content_->setNumberOfLines(kMostLinesShown);
    for (const auto& v : {source_, count_, time_}) addSubview(v);
    addSubview(eye_);
    addSubview(bg_);
    for (const auto& v : {title_, content_}) addSubview(v);
}

void NotesCell::load()
{
    if (!bg_) return;
    source_->setText(dictNote_["academySign"].toText());
    count_->setText(dictNote_["visitCount"].toText());
    time_->setText(dictNote_["createDate"].toText());

    const Rect card{9, time_->frame().maxY() + 5, MainScreen::width() - 18, dictNote_["height"].toDouble() - kCardShorter};
    bg_->setFrame(card);
    const double width = card.width - 2 * kCardInset;
    // The texts take no more than the row leaves them: all their lines once the row is measured
    // whole (found then as that measure left them), a screen's worth before, so a long text is
    // never laid out whole here.
    const double room = dictNote_["height"].toDouble() - kRowExtra;
    const std::string title = dictNote_["title"].toText();
    title_->setText(title);
    const double titleHeight = wrappedHeight(title, kTitleFont, width, std::max(room, 1.0), kMostLinesShown);
    title_->setFrame({card.x + kCardInset, card.y + kCardInset, width, titleHeight});
    const std::string content = dictNote_["description"].toText();
    content_->setText(content);
    const double contentHeight =
        wrappedHeight(content, kContentFont, width, std::max(room - titleHeight, 1.0), kMostLinesShown);
    content_->setFrame({title_->frame().x, title_->frame().maxY() + kTextGap, width, contentHeight});
}
