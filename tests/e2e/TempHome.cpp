/*
 * Builds a throwaway folder tree under one root, points HOME and the XDG variables into it, and
 * deletes it on destruction.
 */
#include "e2e/TempHome.h"

#include <sys/stat.h>

#include <string>

namespace e2e {

TempHome::TempHome() : m_root(MakeTempDir("tintpost-e2e")) {
    for (const char* d : {"home", "config", "cache", "data", "logs"}) {
        std::filesystem::create_directory(m_root / d);
    }
    std::filesystem::create_directory(RuntimeDir());
    // XDG requires owner-only access here, while create_directory leaves the mode to the umask.
    chmod(RuntimeDir().c_str(), 0700);
}

TempHome::~TempHome() {
    // Taking ec keeps a failed removal from throwing out of the destructor, which would terminate
    // the process.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

Env TempHome::Vars() const {
    return {{"HOME", (m_root / "home").string()},
            {"XDG_CONFIG_HOME", ConfigHome().string()},
            {"XDG_RUNTIME_DIR", RuntimeDir().string()},
            {"XDG_CACHE_HOME", (m_root / "cache").string()},
            {"XDG_DATA_HOME", (m_root / "data").string()},
            {"XDG_STATE_HOME", StateHome().string()}};
}

}  // namespace e2e
