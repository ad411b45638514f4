/*
 * Makes one temporary root with a subfolder for each listed variable and points the variables at
 * them. What each variable held before is saved first, and the destructor puts it back. The
 * environment belongs to the whole process, so objects whose lives overlap must end in reverse
 * order.
 */
#include "gui/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <cstdlib>

namespace {

// Each variable and the folder under the root that it names.
constexpr std::pair<const char*, const char*> kFolders[] = {
    {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_RUNTIME_DIR", "runtime"},
    {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},   {"XDG_STATE_HOME", "state"},
};

}  // namespace

TestFolders::TestFolders() : m_root(QDir::tempPath() + QStringLiteral("/tintpost-gui-XXXXXX")) {
    if (!m_root.isValid())
        qFatal("no temporary folder for the test: %s", qPrintable(m_root.errorString()));
    for (const auto& [variable, name] : kFolders) {
        const QString path = m_root.filePath(QString::fromLatin1(name));
        if (!QDir().mkdir(path)) qFatal("cannot make %s", qPrintable(path));
        const char* before = std::getenv(variable);
        // The value is copied before setenv, which may invalidate getenv's pointer. nullopt marks
        // a variable that was unset, as distinct from one set to "".
        m_previous.emplace_back(variable,
                                before ? std::optional<std::string>(before) : std::nullopt);
        setenv(variable, QFile::encodeName(path).constData(), 1);
    }
    // Only its owner may use the runtime folder, or Qt and the single instance refuse it.
    QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TestFolders::~TestFolders() {
    // Runs before m_root is destroyed, so the variables are restored before the folders go.
    for (const auto& [variable, before] : m_previous) {
        if (before) {
            setenv(variable, before->c_str(), 1);
        } else {
            unsetenv(variable);
        }
    }
}
