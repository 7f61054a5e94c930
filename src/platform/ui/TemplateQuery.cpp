/*
 * Selects templated elements by a comma-separated list of ids when the query is built, then
 * applies each chained action to every matched view and returns the query. Ids that match no
 * element are dropped without notice, so an action on an empty query does nothing.
 */
#include "platform/ui/TemplateQuery.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TemplateCell.h"

#include <sstream>

namespace platform {

TemplateQuery templateQuery(TemplateCell& cell, const std::string& selector) { return TemplateQuery(cell, selector); }

TemplateQuery::TemplateQuery(TemplateCell& cell, const std::string& selector) : cell_(cell)
{
    std::stringstream list(selector);
    std::string part;
    while (std::getline(list, part, ',')) {
        // Each part is trimmed of spaces and tabs, and blank parts are skipped, so "#a, #b" yields
        // "#a" and "#b".
        size_t a = part.find_first_not_of(" \t"), b = part.find_last_not_of(" \t");
        if (a == std::string::npos) continue;
        if (View* v = cell.element(part.substr(a, b - a + 1))) views_.push_back(v);
    }
}

TemplateQuery& TemplateQuery::SHOW()
{
    for (View* v : views_) v->setHidden(false);
    return *this;
}

TemplateQuery& TemplateQuery::HIDE()
{
    for (View* v : views_) v->setHidden(true);
    return *this;
}

TemplateQuery& TemplateQuery::SELECT()
{
    for (View* v : views_) {
        // Controls get their selected state and image views their highlighted state; other views
        // are left as they are.
        if (auto* control = dynamic_cast<Control*>(v)) control->setSelected(true);
        if (auto* image = dynamic_cast<ImageView*>(v)) image->setHighlighted(true);
    }
    return *this;
}

TemplateQuery& TemplateQuery::UNSELECT()
{
    for (View* v : views_) {
        if (auto* control = dynamic_cast<Control*>(v)) control->setSelected(false);
        if (auto* image = dynamic_cast<ImageView*>(v)) image->setHighlighted(false);
    }
    return *this;
}

TemplateQuery& TemplateQuery::TEXT(const std::string& text)
{
    for (View* v : views_) {
        if (auto* label = dynamic_cast<Label*>(v)) label->setText(text);
        // Labels take the text as their text, and buttons take it as their normal title.
        if (auto* button = dynamic_cast<Button*>(v)) button->setTitle(text);
    }
    return *this;
}

TemplateQuery& TemplateQuery::RELAYOUT()
{
    // This acts on every element of the cell, not only the matched ones.
    cell_.relayout();
    return *this;
}

}  // namespace platform
