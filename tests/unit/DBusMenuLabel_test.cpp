// The menu labels a tray host that draws the menu itself is given: Qt's mnemonic marks in the
// form of the D-Bus menu, where '_' marks the letter and a literal '_' is doubled.
#include <gtest/gtest.h>

#include "platform/freedesktop/DBusMenuExporter.h"

namespace {

TEST(DBusMenuLabel, MnemonicsAndLiteralMarksTakeTheHostsForm) {
    const struct {
        const char* text;
        const char* label;
    } cases[] = {
        {"显示主屏(&M)", "显示主屏(_M)"},
        {"#00FF00", "#00FF00"},
        {"R&&D", "R&D"},                // a literal ampersand
        {"snake_case", "snake__case"},  // a literal underscore
        {"&&&Copy", "&_Copy"},
        {"trailing&", "trailing"},  // marks nothing
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CDBusMenuExporter::HostLabel(QString::fromUtf8(c.text)).toStdString(), c.label);
    }
}

}  // namespace
