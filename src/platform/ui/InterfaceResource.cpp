/*
 * Keeps named registries of factories for screens, table cells and stand-alone views, looked up by
 * string keys. Callers register factories first and later ask for new objects by key; a missing or
 * empty factory yields null.
 */
#include "platform/ui/InterfaceResource.h"

#include "platform/base/Log.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {

InterfaceResource& InterfaceResource::named(const std::string& name)
{
    // The map is allocated once and never freed, and operator[] creates an empty resource for any
    // name asked for the first time.
    static auto* resources = new std::map<std::string, InterfaceResource>();
    return (*resources)[name];
}

void InterfaceResource::registerScreen(const std::string& identifier, ScreenFactory factory)
{
    // Registering under an existing identifier replaces the earlier factory.
    screens_[identifier] = std::move(factory);
}

std::shared_ptr<ViewController> InterfaceResource::instantiate(const std::string& identifier) const
{
    auto it = screens_.find(identifier);
    // A key registered with an empty function counts as missing, so it is never called.
    if (it == screens_.end() || !it->second) {
        debugLog("no screen with identifier %s\n", identifier.c_str());
        return nullptr;
    }
    return it->second();
}

void InterfaceResource::registerCell(const std::string& reuseIdentifier, CellFactory factory)
{
    cells_[reuseIdentifier] = std::move(factory);
}

InterfaceResource::CellFactory InterfaceResource::cellFactory(const std::string& reuseIdentifier) const
{
    auto it = cells_.find(reuseIdentifier);
    return it == cells_.end() ? CellFactory() : it->second;
}

// Identifiers with no registered cell factory are skipped silently.
void InterfaceResource::registerCells(TableView& table, std::initializer_list<std::string> reuseIdentifiers) const
{
    for (const auto& id : reuseIdentifiers)
        if (auto factory = cellFactory(id)) table.registerCellFactory(id, factory);
}

void InterfaceResource::registerView(const std::string& name, ViewFactory factory) { views_[name] = std::move(factory); }

std::shared_ptr<View> InterfaceResource::makeView(const std::string& name) const
{
    auto it = views_.find(name);
    return it == views_.end() || !it->second ? nullptr : it->second();
}

void InterfaceResource::clear()
{
    screens_.clear();
    cells_.clear();
    views_.clear();
}

}  // namespace platform
