// Layout templates as the bundle reads them (resources/templates/*.json): built into views,
// queried by id, changed and laid out again.
#include "FuzzEnvironment.h"

#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"
#include "platform/ui/TemplateCell.h"
#include "platform/ui/TemplateQuery.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::shared();
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto cell = std::make_shared<platform::TemplateCell>();
    if (!cell->loadTemplateText("FuzzTemplate", text)) return 0;
    for (platform::View* view : cell->elements()) (void)view->frame();
    // Every id the template names, as the screens select elements.
    const platform::Value doc = platform::JsonCodec::parse(text);
    for (const platform::Value& element : doc["elements"].elements()) {
        std::string id = element["id"].toText();
        (void)cell->element(id);
        platform::templateQuery(*cell, "#" + id).TEXT(id).SELECT().HIDE().SHOW().UNSELECT().RELAYOUT();
    }
    platform::templateQuery(*cell).RELAYOUT();
    cell->relayout();
    // A second template replaces the first.
    cell->loadTemplateText("FuzzTemplate", text);
    FuzzEnvironment::resetLoop();
    return 0;
}
