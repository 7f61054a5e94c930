#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class PdfObjectTable;

// What a page's drawing asks the renderer to keep, read from the file's own objects before the
// page is drawn: its content streams (and the forms, tiling patterns and annotation appearances
// they draw) are read as operators, and each graphics state saved ("q") is one the renderer
// keeps until it is restored. The renderer sets no limit, so a few kilobytes of "q" take
// gigabytes; real pages nest a few levels (the format's own guidance is 28). The worker's limits
// bound every page; this reading only spares the worker the plainest of them. It refuses a page
// only for saves it read: what it cannot read (filters other than Flate, objects it cannot find,
// values nested too deep, content past the inflating budget) it leaves to the worker.
class PdfPageContent {
public:
    // The deepest nesting of saved states a page may reach, forms and patterns included.
    static constexpr int kMaxStateDepth = 1000;
    // Forms drawn inside forms this deep are not drawn by the renderer either.
    static constexpr int kMaxFormDepth = 100;

    // False when what could be read of page `index` (from 0) saves states deeper than
    // kMaxStateDepth; true otherwise, also when the page cannot be followed here (its tree is
    // walked at most `maxNodes` nodes).
    static bool drawable(const std::string& path, int index, int maxNodes);

    ~PdfPageContent();

private:
    explicit PdfPageContent(const std::string& path);

    std::unique_ptr<PdfObjectTable> objects_;
    // What each form or pattern (by number, with the resources it was drawn with) adds to the nesting.
    std::map<std::pair<long long, const char*>, int> depths_;
    std::set<long long> drawing_;
    bool overBudget_ = false;

    bool pageDrawable(int index, int maxNodes);
    bool judge(std::string_view page, std::string_view resources);
    std::string contentOf(std::string_view page);
    int annotationDepth(std::string_view page);
    int contentDepth(std::string_view data, std::string_view resources, int& depth);
    int drawnDepth(std::string_view resources, std::string_view category, std::string_view name);
    int streamDepth(long long number, std::string_view resources);
    std::string_view valueOf(std::string_view dictionary, std::string_view key);
};

}  // namespace platform
