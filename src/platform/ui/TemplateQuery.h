#pragma once

#include <string>
#include <vector>

namespace platform {

class TemplateCell;
class View;

// Changes the elements of a templated view picked by id ("#badge0", several as "#a, #b").
// RELAYOUT acts on the whole templated view: every element goes back to its template frame,
// so a later move of its subviews never adds up.
class TemplateQuery {
public:
    TemplateQuery(TemplateCell& cell, const std::string& selector);

    TemplateQuery& SHOW();
    TemplateQuery& HIDE();
    TemplateQuery& SELECT();
    TemplateQuery& UNSELECT();
    TemplateQuery& TEXT(const std::string& text);
    TemplateQuery& RELAYOUT();

    const std::vector<View*>& views() const { return views_; }
    View* first() const { return views_.empty() ? nullptr : views_.front(); }
    size_t count() const { return views_.size(); }

private:
    TemplateCell& cell_;
    std::vector<View*> views_;
};

TemplateQuery templateQuery(TemplateCell& cell, const std::string& selector = "");

}  // namespace platform
