#pragma once

#include <memory>
#include <string>

namespace platform {
class TableViewCell;
}

// The prototype rows of the banks' three tables in "Main" ("cell1", "cell2", "cell3"): the
// record's picture (tag 9527) and its name (tag 9528).
class BankCellPrototypes {
public:
    static constexpr int kImageTag = 9527, kNameTag = 9528;
    static constexpr const char* kIdentifiers[] = {"cell1", "cell2", "cell3"};

    static std::shared_ptr<platform::TableViewCell> make(const std::string& identifier);
};
