/*
 * Takes snapshots of a program's accessibility tree by running the python reader once per request
 * and turning its JSON into nodes. Read gives the whole tree and Focused a single node, while
 * DoAction sends a node's path back to the reader. The static lookups work on a snapshot already
 * taken and start no process. A snapshot doesn't follow the program, so callers that wait for a
 * change have to read again, as WaitForWindow does.
 */
#include "e2e/AccessibleTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "e2e/XServer.h"

namespace e2e {
namespace {

std::string Utf8(const QJsonValue& v) {
    return v.toString().toStdString();
}

AccessibleNode NodeFrom(const QJsonObject& o) {
    AccessibleNode n;
    n.path = Utf8(o[QLatin1String("path")]);
    n.role = Utf8(o[QLatin1String("role")]);
    n.name = Utf8(o[QLatin1String("name")]);
    n.description = Utf8(o[QLatin1String("description")]);
    for (const auto& s : o[QLatin1String("states")].toArray()) n.states.insert(Utf8(s));
    for (const auto& a : o[QLatin1String("actions")].toArray()) n.actions.push_back(Utf8(a));
    const auto rect = [](const QJsonValue& v) {
        const QJsonArray e = v.toArray();
        // Anything but four numbers, a missing key included, gives a null rectangle, whose area
        // counts as 0, so At passes over such a node.
        return e.size() == 4 ? QRect(e[0].toInt(), e[1].toInt(), e[2].toInt(), e[3].toInt())
                             : QRect();
    };
    n.extents = rect(o[QLatin1String("extents")]);
    n.screen = rect(o[QLatin1String("screen")]);
    // Set only when the key is there, so an object without text differs from a field whose text is
    // empty.
    if (o.contains(QLatin1String("text"))) n.text = Utf8(o[QLatin1String("text")]);
    for (const auto& v : o[QLatin1String("value")].toArray()) n.value.push_back(v.toDouble());
    for (const auto& l : o[QLatin1String("labelledBy")].toArray()) n.labelledBy.push_back(Utf8(l));
    return n;
}

qint64 Area(const QRect& r) {
    // Widened before multiplying, so that the product is not computed in int.
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// Debian's python, the one its GObject bindings are installed for, whatever else PATH offers.
RunResult RunReader(const XServer& x, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/python3", TINTPOST_ATSPI_READER};
    argv.insert(argv.end(), args.begin(), args.end());
    return x.RunClient(argv);
}

}  // namespace

// An empty result stands for a failed reader or unusable output; callers polling for a state can
// simply try again.
std::vector<AccessibleNode> AccessibleTree::Read() const {
    const RunResult r = RunReader(m_x, {"dump", std::to_string(m_pid)});
    std::vector<AccessibleNode> nodes;
    if (!r.Ok()) return nodes;
    for (const auto& v : QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array())
        nodes.push_back(NodeFrom(v.toObject()));
    return nodes;
}

std::optional<AccessibleNode> AccessibleTree::Focused() const {
    const RunResult r = RunReader(m_x, {"focus", std::to_string(m_pid)});
    if (!r.Ok()) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out));
    // No focused object and a failed run both come back as nullopt.
    if (!doc.isObject()) return std::nullopt;
    return NodeFrom(doc.object());
}

bool AccessibleTree::DoAction(const std::string& path, const std::string& action) const {
    return RunReader(m_x, {"do", std::to_string(m_pid), path, action}).Ok();
}

std::vector<AccessibleNode> AccessibleTree::WaitForWindow(const std::string& name,
                                                          std::chrono::milliseconds timeout) const {
    std::vector<AccessibleNode> tree;
    WaitUntil(
        [&] {
            tree = Read();
            const std::string window = WindowPath(tree, name);
            for (const AccessibleNode& n : tree) {
                // The window's own node is not enough: at least one object inside it must be
                // listed too, as a window can appear before its contents.
                if (!window.empty() && n.path != window && n.Window() == window) return true;
            }
            return false;
        },
        timeout, 100ms);
    // After a timeout the last tree is still returned if the window is in it, even with nothing
    // inside; an empty result means the window was not found.
    if (WindowPath(tree, name).empty()) tree.clear();
    return tree;
}

std::string AccessibleTree::WindowPath(const std::vector<AccessibleNode>& tree,
                                       const std::string& name) {
    for (const AccessibleNode& n : tree) {
        // A top-level window is its own Window(), which keeps a control of the same name from
        // matching. The first match in tree order wins.
        if (n.path == n.Window() && n.name == name) return n.path;
    }
    return {};
}

// The rectangle must be in the coordinates of the nodes' extents. The result points into the tree
// passed in, so that vector must outlive it and stay unmodified; it is null when nothing in the
// window overlaps.
const AccessibleNode* AccessibleTree::At(const std::vector<AccessibleNode>& tree,
                                         const std::string& windowPath, const QRect& r) {
    const AccessibleNode* best = nullptr;
    double bestShare = 0;
    for (const AccessibleNode& n : tree) {
        if (n.path == windowPath || n.Window() != windowPath) continue;
        // The share of the two rectangles' union that both cover: a frame around the control
        // covers all of it too, but far more besides.
        const qint64 both = Area(n.extents & r);
        // Also keeps the division below from a zero union when both rectangles are empty.
        if (both == 0) continue;
        // For a 100x20 control, an exact match scores 2000 / 2000 = 1, while a 200x100 frame
        // around it scores 2000 / (20000 + 2000 - 2000) = 0.1.
        const double share = double(both) / double(Area(n.extents) + Area(r) - both);
        // On equal shares the earlier node stays.
        if (share > bestShare) {
            best = &n;
            bestShare = share;
        }
    }
    return best;
}

const AccessibleNode* AccessibleTree::ByPath(const std::vector<AccessibleNode>& tree,
                                             const std::string& path) {
    for (const AccessibleNode& n : tree) {
        // Points into the tree, as with At.
        if (n.path == path) return &n;
    }
    return nullptr;
}

}  // namespace e2e
