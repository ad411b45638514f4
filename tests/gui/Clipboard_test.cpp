// The in-process clipboard the gui tier runs with, held to the clipboard service's contract.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <string>
#include <vector>

#include "platform/qt/QtClipboard.h"

namespace {

using Notices = std::vector<std::string>;

TEST(OffscreenClipboard, NoticesAndPastesKeepTheServiceContract) {
    CQtClipboard clipboard;
    Notices notices;
    clipboard.RegisterViewer(7, [&](std::string_view text) { notices.emplace_back(text); });
    EXPECT_EQ(notices, Notices{""});  // the joining notice, before RegisterViewer returns

    EXPECT_TRUE(clipboard.PutText("#12AB34"));
    EXPECT_EQ(notices, (Notices{"", "#12AB34"}));  // our own write, back with its text

    // Others' writes in this process, cut at the first zero byte and after maxBytes + 1 bytes.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("#56\0CD78", 8));
    QGuiApplication::clipboard()->setText(QStringLiteral("#ABCDEF0123"));
    EXPECT_EQ(notices, (Notices{"", "#12AB34", "#56", "#ABCDEF0"}));

    // A paste's text comes from the event loop, here the whole of it.
    QString pasted = QStringLiteral("(none)");
    clipboard.RequestText(QClipboard::Clipboard, 7, [&](const QString& text) { pasted = text; });
    EXPECT_EQ(pasted, "(none)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return pasted != "(none)"; }));
    EXPECT_EQ(pasted, "#ABCDEF0123");
}

}  // namespace
