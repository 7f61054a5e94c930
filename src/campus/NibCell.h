#pragma once

#include "platform/ui/InterfaceResource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

// A free row of the reuse identifier "cell", else a new one from the interface resource of that
// name (whose rows carry that identifier).
template <class Cell>
std::shared_ptr<Cell> dequeueOrLoadCell(platform::TableView& table, const std::string& resourceName)
{
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCell("cell"));
    if (!cell) cell = std::dynamic_pointer_cast<Cell>(platform::InterfaceResource::main().makeView(resourceName));
    if (!cell) cell = platform::make<Cell>();
    return cell;
}
