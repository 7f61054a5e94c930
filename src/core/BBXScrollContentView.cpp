/*
 * Turns a touch on the page's sensitive rectangle into a clickContentPage call on its sender.
 */
#include "core/BBXScrollContentView.h"

#include "platform/base/Value.h"

using namespace platform;

const ClassInfo& BBXScrollContentView::classInfo()
{
    static const ClassInfo info("BBXScrollContentView", &View::classInfo());
    return info;
}

void BBXScrollContentView::touchesBegan(const Touch& touch)
{
    if (!rectImage_.contains(touch.locationIn(this))) return;
    // A sender that is null or is not a ContentPageReceiver gets nothing.
    if (auto* receiver = dynamic_cast<ContentPageReceiver*>(sender_.get())) receiver->clickContentPage(Value(index_));
}

void BBXScrollContentView::clickContentPage(const Value&) {}
