// The tray menu as a host that draws it itself reads it over com.canonical.dbusmenu: the real main
// window's menu behind the exporter, changed the ways a user changes it. A host rebuilds a menu
// when its layout changes, and an open menu closes then; so a changed slot or tick must come as
// a change of that item's properties alone, at once, with the layout's revision left as it was.
#include <QDBusMetaType>
#include <QTest>
#include <functional>

#include "controls/DblClkFlatButton.h"
#include "controls/StateBitmapButton.h"
#include "gui/MainDlgFixture.h"
#include "platform/freedesktop/DBusMenuExporter.h"
#include "res/Resource.h"
#include "shell/SystemTray.h"

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class DBusMenu : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        tray.drawsMenu = true;
        QTest::mouseClick(Item<QAbstractButton>(IDOK), Qt::LeftButton);  // makes the tray menu
        ASSERT_FALSE(dlg->isVisible());
        CDBusMenuExporter::Handlers h;
        h.onAboutToShow = [this] { tray.handlers.onMenuAboutToShow(); };
        exporter = std::make_unique<CDBusMenuExporter>(dlg->TrayMenu().Handle(), std::move(h));
        QObject::connect(exporter.get(), &CDBusMenuExporter::LayoutUpdated,
                         [this](uint, int) { ++layoutUpdates; });
        QObject::connect(
            exporter.get(), &CDBusMenuExporter::ItemsPropertiesUpdated,
            [this](const DBusMenuItemList& updated, const DBusMenuItemKeysList& gone) {
                ++itemUpdates;
                for (const DBusMenuItem& item : updated)
                    for (auto p = item.properties.begin(); p != item.properties.end(); ++p)
                        changes << Name(item.id) + " " + p.key() + "=" + p.value().toString();
                for (const DBusMenuItemKeys& k : gone)
                    for (const QString& n : k.names) changes << Name(k.id) + " -" + n;
            });
        ReadLayout();
    }
    void TearDown() override {
        exporter.reset();
        MainWindow::TearDown();
    }

    // The whole layout as the host reads it; names the items "slot n" (the copy menu's) and by
    // their labels (the rest).
    uint ReadLayout() {
        DBusMenuLayoutItem root;
        const uint revision = exporter->GetLayout(0, -1, {}, root);
        names.clear();
        copyId = 0;
        for (const DBusMenuLayoutItem& item : root.children) {
            const QString label = item.properties.value("label").toString();
            names.insert(item.id, label);
            if (label != S("复制色值(_C)")) continue;
            copyId = item.id;
            for (int i = 0; i < item.children.size(); ++i)
                names.insert(item.children[i].id, QStringLiteral("slot %1").arg(i + 1));
            copyItems = item.children;
        }
        return revision;
    }
    QString Name(int id) const { return names.value(id, QStringLiteral("item %1").arg(id)); }
    // What the host's copy menu shows: each slot's label, "*" on the ticked one.
    QStringList CopyMenuShown() {
        ReadLayout();
        QStringList shown;
        for (const DBusMenuLayoutItem& item : copyItems)
            shown << item.properties.value("label").toString() +
                         (item.properties.value("toggle-state").toInt() == 1 ? "*" : "");
        return shown;
    }

    std::unique_ptr<CDBusMenuExporter> exporter;
    QHash<int, QString> names;
    int copyId = 0;
    QList<DBusMenuLayoutItem> copyItems;
    int layoutUpdates = 0;
    int itemUpdates = 0;  // ItemsPropertiesUpdated signals
    QStringList changes;
};

TEST_F(DBusMenu, SlotChangesGoOutAsTheItemsChangesAndTheLayoutStays) {
    const uint revision = ReadLayout();
    ASSERT_NE(copyId, 0);
    EXPECT_EQ(CopyMenuShown(), (QStringList{"#FF0000*", "#00FF00", "#0000FF", "#808000", "#800080",
                                            "#008080", "#FFFFFF", "#000000"}));

    struct Row {
        const char* what;
        std::function<void()> change;
        QStringList changes;  // in the order of the menu
        QStringList shown;
    };
    const Row rows[] = {
        {"a colour arrives: every slot moves down one",
         [this] { Copy("#123456"); },
         {"slot 1 label=#123456", "slot 2 label=#FF0000", "slot 3 label=#00FF00",
          "slot 4 label=#0000FF", "slot 5 label=#808000", "slot 6 label=#800080",
          "slot 7 label=#008080", "slot 8 label=#FFFFFF"},
         {"#123456*", "#FF0000", "#00FF00", "#0000FF", "#808000", "#800080", "#008080", "#FFFFFF"}},
        {"another slot made current: the tick moves",
         [this] { Item<CStateBitmapButton>(SelectId(3))->click(); },
         {"slot 1 toggle-state=0", "slot 3 toggle-state=1"},
         {"#123456", "#FF0000", "#00FF00*", "#0000FF", "#808000", "#800080", "#008080", "#FFFFFF"}},
        {"the current slot made current again: nothing",
         [this] { Item<CStateBitmapButton>(SelectId(3))->click(); },
         {},
         {"#123456", "#FF0000", "#00FF00*", "#0000FF", "#808000", "#800080", "#008080", "#FFFFFF"}},
        {"the current slot edited",
         [this] { Type(IDC_HEX, "#ABCDEF"); },
         {"slot 3 label=#ABCDEF"},
         {"#123456", "#FF0000", "#ABCDEF*", "#0000FF", "#808000", "#800080", "#008080", "#FFFFFF"}},
        {"a slot copied from its button: it becomes current",
         [this] { QTest::mouseClick(Item<CDblClkFlatButton>(ColorId(5)), Qt::LeftButton); },
         {"slot 3 toggle-state=0", "slot 5 toggle-state=1"},
         {"#123456", "#FF0000", "#ABCDEF", "#0000FF", "#808000*", "#800080", "#008080", "#FFFFFF"}},
        {"the tray's picker item",
         [this] {
             dlg->PostCommand(ID_PICKER_MENU);
             QCoreApplication::processEvents();
         },
         {S("取色器 toggle-state=1")},
         {"#123456", "#FF0000", "#ABCDEF", "#0000FF", "#808000*", "#800080", "#008080", "#FFFFFF"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        changes.clear();
        row.change();
        Settled();
        QCoreApplication::processEvents();
        std::sort(changes.begin(), changes.end());
        QStringList expected = row.changes;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(changes, expected);
        EXPECT_EQ(CopyMenuShown(), row.shown) << "the exported menu is current";
        // A host that asks before it shows the menu finds nothing to read again.
        changes.clear();
        EXPECT_FALSE(exporter->AboutToShow(0));
        EXPECT_FALSE(exporter->AboutToShow(copyId));
        for (const char* event : {"opened", "closed"}) exporter->Event(copyId, event, {}, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(changes, QStringList{});
        EXPECT_EQ(ReadLayout(), revision);
        EXPECT_EQ(layoutUpdates, 0);
    }
}

// A change the host has not been told of yet is sent before AboutToShow answers, and the answer
// is still "nothing to read again": the items stayed.
TEST_F(DBusMenu, AboutToShowSendsWhatIsPendingFirst) {
    Copy("#123456");
    EXPECT_FALSE(exporter->AboutToShow(copyId));
    EXPECT_EQ(changes.size(), 8);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.size(), 8) << "sent once";
    EXPECT_EQ(layoutUpdates, 0);
}

// Values that come faster than a screen shows them reach the host as the window shows them: at
// most one update of the items a frame (a change after quiet at once, the rest at the frame's
// end), not eight items' worth of updates for every value, and the last shows the newest.
TEST_F(DBusMenu, AFloodOfChangesReachesTheHostAtMostOnceAFrame) {
    Copy("#000001");
    Settled();
    QCoreApplication::processEvents();
    itemUpdates = 0;
    const char* values[] = {"#101010", "#202020", "#303030", "#404040",
                            "#505050", "#606060", "#707070", "#808080"};
    for (const char* v : values) {
        Copy(v);
        QCoreApplication::processEvents();  // each change in a turn of its own, as they come
    }
    Settled();
    QCoreApplication::processEvents();
    // Two where the machine paused for a frame between the first change and the ones after.
    EXPECT_LE(itemUpdates, 2);
    EXPECT_EQ(CopyMenuShown(), (QStringList{"#808080*", "#707070", "#606060", "#505050", "#404040",
                                            "#303030", "#202020", "#101010"}));
    EXPECT_EQ(layoutUpdates, 0);
}

// Items added or removed change the layout: one new revision and one LayoutUpdated per turn.
TEST_F(DBusMenu, AddedAndRemovedItemsChangeTheRevisionOnce) {
    const uint revision = ReadLayout();
    CMenu& menu = dlg->TrayMenu();
    const int count = menu.GetMenuItemCount();
    menu.AppendMenu(CMenu::MF_STRING, 1, S("一"));
    menu.AppendMenu(CMenu::MF_STRING, 2, S("二"));
    QCoreApplication::processEvents();
    EXPECT_EQ(layoutUpdates, 1);
    const uint added = ReadLayout();
    EXPECT_EQ(added, revision + 1);
    EXPECT_EQ(names.size(), count + 2 + CSystemTray::kSlotCount);  // the copy items named too
    EXPECT_FALSE(exporter->AboutToShow(0));

    menu.DeleteMenu(count + 1);
    EXPECT_TRUE(exporter->AboutToShow(0)) << "an edit not yet sent: the host reads again";
    EXPECT_EQ(layoutUpdates, 2);
    EXPECT_EQ(ReadLayout(), added + 1);
    EXPECT_EQ(changes, QStringList{});
}

// QtDBus finds a member's argument types by the names the declaration spells; a list known only
// by its template's name leaves the member off the bus (EventGroup, ItemsPropertiesUpdated).
TEST(DBusMenuTypes, EveryAliasIsKnownByItsName) {
    RegisterStatusNotifierTypes();
    const struct {
        const char* name;
        const char* signature;
    } cases[] = {
        {"DBusMenuEventList", "a(isvu)"},     {"DBusMenuItemList", "a(ia{sv})"},
        {"DBusMenuItemKeysList", "a(ias)"},   {"SniPixmapList", "a(iiay)"},
        {"DBusMenuLayoutItem", "(ia{sv}av)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMetaType type = QMetaType::fromName(c.name);
        ASSERT_TRUE(type.isValid());
        EXPECT_STREQ(QDBusMetaType::typeToSignature(type), c.signature);
    }
}

}  // namespace
