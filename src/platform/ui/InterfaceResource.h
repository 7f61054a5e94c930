#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

namespace platform {

class TableView;
class TableViewCell;
class View;
class ViewController;

// An interface resource such as "Main": the screens made by identifier, the prototype rows of
// their lists by reuse identifier, and stand-alone views by name, each built in code by a
// factory registered under that name. The system registers its factories once at start-up
// (explicitly: registrations hidden in static objects of a library would be dropped).
class InterfaceResource {
public:
    static InterfaceResource& named(const std::string& name);
    static InterfaceResource& main() { return named("Main"); }

    using ScreenFactory = std::function<std::shared_ptr<ViewController>()>;
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;
    using ViewFactory = std::function<std::shared_ptr<View>()>;

    void registerScreen(const std::string& identifier, ScreenFactory factory);
    // A new screen for the identifier; none when nothing is registered under it.
    std::shared_ptr<ViewController> instantiate(const std::string& identifier) const;
    template <class T>
    std::shared_ptr<T> instantiate(const std::string& identifier) const
    {
        return std::dynamic_pointer_cast<T>(instantiate(identifier));
    }
    bool hasScreen(const std::string& identifier) const { return screens_.count(identifier) != 0; }

    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    CellFactory cellFactory(const std::string& reuseIdentifier) const;
    // Gives a list the prototype rows it dequeues by these identifiers.
    void registerCells(TableView& table, std::initializer_list<std::string> reuseIdentifiers) const;

    void registerView(const std::string& name, ViewFactory factory);
    std::shared_ptr<View> makeView(const std::string& name) const;

    void clear();

private:
    std::map<std::string, ScreenFactory> screens_;
    std::map<std::string, CellFactory> cells_;
    std::map<std::string, ViewFactory> views_;
};

}  // namespace platform
