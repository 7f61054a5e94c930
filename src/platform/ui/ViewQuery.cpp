/*
 * Finds and describes the views currently shown, for inspection. Queries walk each tree
 * depth-first, later subviews before earlier ones and each view after its subviews, so results
 * come front-most first and the find functions return the front match. A hidden view, or one with
 * alpha below 0.01, is skipped together with its whole subtree. Screen-wide queries and dumpScreen
 * lay out every window first; the ones given a root do not. dump writes one indented line per
 * shown view.
 */
#include "platform/ui/ViewQuery.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <functional>

namespace platform {

namespace {
bool shown(const View& v) { return !v.isHidden() && v.alpha() >= 0.01; }

// Front-most first: later subviews lie over earlier ones.
void collect(View& root, const std::function<bool(View&)>& match, std::vector<View*>& out)
{
    if (!shown(root)) return;
    auto& children = root.subviews();
    // Children are pushed before their parent, so a label inside a button comes before the button.
    for (auto it = children.rbegin(); it != children.rend(); ++it) collect(**it, match, out);
    if (match(root)) out.push_back(&root);
}

std::vector<View*> collectScreen(const std::function<bool(View&)>& match)
{
    Window::layoutAll();
    std::vector<View*> out;
    for (Window* w : Window::windows()) collect(*w, match, out);
    return out;
}

std::string number(double v)
{
    char buf[32];
    // Whole values print without decimals, others with one: 320.0 gives "320", 3.14 gives "3.1".
    if (std::fabs(v - std::round(v)) < 1e-9)
        snprintf(buf, sizeof buf, "%.0f", v);
    else
        snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

void dumpInto(const View& v, int depth, std::string& out)
{
    if (!shown(v)) return;
    Rect f = v.frame();
    // Two spaces per level of depth.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += v.className() + " (" + number(f.x) + "," + number(f.y) + "," + number(f.width) + "," +
           number(f.height) + ")";
    if (v.tag() != 0) out += " #" + std::to_string(v.tag());
    std::string text = v.displayText();
    if (!text.empty()) out += " \"" + text + "\"";
    std::string state = v.stateText();
    // Example line: Label (0,20,320,44) #3 "Hi" [alpha=0.5 no-touch], with stateText coming first
    // inside the brackets.
    if (v.alpha() < 1) state += (state.empty() ? "" : " ") + std::string("alpha=") + number(v.alpha());
    if (!v.isUserInteractionEnabled()) state += (state.empty() ? "" : " ") + std::string("no-touch");
    if (!state.empty()) out += " [" + state + "]";
    out += "\n";
    // Unlike collect, this lists subviews back to front, in their stored order.
    for (auto& child : v.subviews()) dumpInto(*child, depth + 1, out);
}
}  // namespace

View* ViewQuery::findText(std::string_view text)
{
    auto all = allWithText(text);
    return all.empty() ? nullptr : all.front();
}

View* ViewQuery::findClass(std::string_view className)
{
    auto all = allOfClass(className);
    return all.empty() ? nullptr : all.front();
}

std::vector<View*> ViewQuery::allWithText(std::string_view text)
{
    return collectScreen([&](View& v) { return v.displayText() == text; });
}

std::vector<View*> ViewQuery::allOfClass(std::string_view className)
{
    return collectScreen([&](View& v) { return v.isKindOf(className); });
}

View* ViewQuery::findText(View& root, std::string_view text)
{
    std::vector<View*> out;
    // Does not lay out first, unlike the root-less findText.
    collect(root, [&](View& v) { return v.displayText() == text; }, out);
    return out.empty() ? nullptr : out.front();
}

View* ViewQuery::findClass(View& root, std::string_view className)
{
    auto all = allOfClass(root, className);
    return all.empty() ? nullptr : all.front();
}

std::vector<View*> ViewQuery::allOfClass(View& root, std::string_view className)
{
    std::vector<View*> out;
    collect(root, [&](View& v) { return v.isKindOf(className); }, out);
    return out;
}

std::string ViewQuery::dump(const View& root)
{
    std::string out;
    dumpInto(root, 0, out);
    return out;
}

std::string ViewQuery::dumpScreen()
{
    Window::layoutAll();
    std::string out;
    for (Window* w : Window::windows()) dumpInto(*w, 0, out);
    return out;
}

}  // namespace platform
