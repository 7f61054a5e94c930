#pragma once

#include "platform/ui/View.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A view built from a layout template resource named after its class
// (resources/templates/<Class>.json). Each element has an id; a button element sends its own
// signal "signal.<Template>.<id>" when touched (dashes in ids read as underscores), which
// screens handle in handleUISignal_<Template>_<id>. templateQuery changes elements by id;
// relayout() puts every element back at its template frame.
//
// The format, in short:
//   { "frame": [x, y, w, h],
//     "styles": { "<name>": { "font-size": "10px", "color": "#8A8A8A", ... } },
//     "elements": [ { "id": "btn_tab0", "type": "button" | "image" | "label" | "view",
//                     "frame": [x, y, w, h], "class": "<style name>", "style": { ... },
//                     "image": "name", "image-selected": "name", "image-highlighted": "name",
//                     "background-image": "name", "title": "text", "text": "text",
//                     "hidden": true, "tag": 3, "signal": false, "background-color": "#RRGGBB" } ] }
class TemplateCell : public View {
public:
    TemplateCell();

    static const ClassInfo& classInfo();
    const ClassInfo& info() const override { return classInfo(); }

    // Builds from resources/templates/<name>.json, replacing what was built before.
    bool loadTemplate(const std::string& name);
    bool loadTemplateText(const std::string& name, const std::string& json);
    const std::string& templateName() const { return templateName_; }

    // An element by id, with or without the leading "#".
    View* element(std::string_view id) const;
    std::vector<View*> elements() const;
    // Every element back at its template frame.
    void relayout();

protected:
    void didCreate() override;

private:
    struct Element {
        std::string id;
        std::shared_ptr<View> view;
        Rect frame;
    };
    std::string templateName_;
    std::vector<Element> elements_;
};

}  // namespace platform
