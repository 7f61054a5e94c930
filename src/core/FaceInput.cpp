/*
 * Edits the input of an emoji keyboard's host. Deletion relies on DataUtils' split of the text
 * into message runs to tell whether the text ends in a token.
 */
#include "core/FaceInput.h"

#include "core/DataUtils.h"
#include "platform/ui/TextView.h"

using namespace platform;

void FaceInput::appendFace(TextView& input, const std::string& token) { input.setText(input.text() + token); }

void FaceInput::deleteFace(TextView& input)
{
    std::string cut = withoutTrailingFace(input.text());
    // The view is written only when something was cut.
    if (cut.size() != input.text().size()) input.setText(cut);
}

std::string FaceInput::withoutTrailingFace(const std::string& text)
{
    Value runs = DataUtils::sharedInstance()->getMessageArray(text);
    if (runs.count() == 0) return text;
    std::string last = runs.at(runs.count() - 1).toText();
    // When the last run is "[smile]", "hi[smile]" becomes "hi"; a last run such as "hi]" leaves
    // the text as it is.
    if (last.size() < 2 || last.front() != '[' || last.back() != ']') return text;
    return text.substr(0, text.size() - last.size());
}
