// Gives every test folders of its own (TestFolders): made before the test's fixture is built,
// removed after it is gone, so that nothing one test writes into the settings, the home or the
// runtime folder is there for the next.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "gui/TestFolders.h"

class TestFoldersListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_folders.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { m_folders.reset(); }

private:
    std::optional<TestFolders> m_folders;
};
