// Folders of one test's own for everything the program keeps or looks for in the user's folders:
// its settings, the home with its desktop folder, the runtime folder, data and cache. While the
// object lives, HOME and the XDG variables name them; when it goes, so do the folders, and the
// variables have their earlier values again.
#pragma once

#include <QTemporaryDir>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TestFolders {
public:
    TestFolders();
    ~TestFolders();
    TestFolders(const TestFolders&) = delete;
    TestFolders& operator=(const TestFolders&) = delete;

private:
    QTemporaryDir m_root;
    std::vector<std::pair<const char*, std::optional<std::string>>> m_previous;
};
