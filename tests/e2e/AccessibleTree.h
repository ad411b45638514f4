#pragma once

#include <sys/types.h>

#include <QRect>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/Helpers.h"

namespace e2e {

class XServer;

// One object of a program's accessible tree, as a screen reader reads it over AT-SPI.
struct AccessibleNode {
    std::string path;  // child indices from the application down, "0.3"
    std::string role;  // AT-SPI's role name: "push button", "check box", "link", ...
    std::string name;
    std::string description;
    std::set<std::string> states;  // AT-SPI's state names: "checked", "focused", ...
    std::vector<std::string> actions;
    QRect extents;  // in its window's client area
    QRect screen;   // a window's extents on the screen
    std::optional<std::string> text;
    std::vector<double> value;  // current, minimum, maximum; empty without the Value interface
    std::vector<std::string> labelledBy;  // the paths of the objects that label it

    bool Has(const std::string& state) const { return states.contains(state); }
    // The path of the window the object is in.
    std::string Window() const { return path.substr(0, path.find('.')); }
};

// The accessible tree of a program that joined the test's accessibility bus
// (XServer::StartAccessibilityBus), read by the python reader in tools/ as a screen reader
// reads it.
class AccessibleTree {
public:
    AccessibleTree(const XServer& x, pid_t program) : m_x(x), m_pid(program) {}

    // Every object of every window the program shows; empty while the program is not on the
    // bus.
    std::vector<AccessibleNode> Read() const;
    // The object that has the keyboard focus.
    std::optional<AccessibleNode> Focused() const;
    // Runs the action of that name of the object at path, as a screen reader does.
    bool DoAction(const std::string& path, const std::string& action) const;

    // Once the program shows a window of that name with objects in it, the objects of the
    // whole tree; empty when none comes in time.
    std::vector<AccessibleNode> WaitForWindow(const std::string& name,
                                              std::chrono::milliseconds timeout = 10s) const;

    // The path of the window of that name, or empty.
    static std::string WindowPath(const std::vector<AccessibleNode>& tree, const std::string& name);
    // The object of the window at windowPath that covers most of r (r in that window's client
    // area); nullptr when none overlaps it.
    static const AccessibleNode* At(const std::vector<AccessibleNode>& tree,
                                    const std::string& windowPath, const QRect& r);
    static const AccessibleNode* ByPath(const std::vector<AccessibleNode>& tree,
                                        const std::string& path);

private:
    const XServer& m_x;
    pid_t m_pid;
};

}  // namespace e2e
