#pragma once

#include <filesystem>

#include "e2e/Helpers.h"

namespace e2e {

// Fresh HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR (and cache, data and state) folders, removed on
// destruction.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path ConfigHome() const { return m_root / "config"; }
    std::filesystem::path RuntimeDir() const { return m_root / "runtime"; }
    std::filesystem::path StateHome() const { return m_root / "state"; }
    // The variables for a process that should see only these folders.
    Env Vars() const;

private:
    std::filesystem::path m_root;
};

}  // namespace e2e
