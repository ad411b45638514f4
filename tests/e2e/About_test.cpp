// The About box of the real program: its version line, read from the program's own file, the
// same from the About button, from the window's context menu and from --version; its links
// opened through the real xdg-open and, when that fails, through the web-page handler, with a
// browser of the test's own registered as the desktop's handler; and the links as a screen
// reader and the keyboard reach them.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

constexpr const char* kAboutTitle = "^关于Tintpost Ver 1\\.0$";
constexpr const char* kHomeTarget = "file://" TINTPOST_USAGE_PAGE;
constexpr const char* kMailTarget = "mailto:?subject=Tintpost%20V1.0";

// Whether some client holds the keyboard in an active grab, as an open menu does. The question is
// a grab of our own dated an hour from now: the server answers AlreadyGrabbed while another client
// holds the keyboard and refuses the date otherwise, so the keyboard is never taken from anyone.
bool KeyboardGrabbed(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool grabbed = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // The server's time now, as it stamps the change of a property on a window of our own.
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(c);
        xcb_timestamp_t now = 0;
        while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
            const bool notify = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (notify) now = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
            std::free(e);
            if (notify) break;
        }
        xcb_grab_keyboard_reply_t* r =
            xcb_grab_keyboard_reply(c,
                                    xcb_grab_keyboard(c, 0, screen->root, now + 3600 * 1000,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        grabbed = r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        // Should the server ever take that date, the keyboard goes back at once.
        if (r && r->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        std::free(r);
    }
    xcb_disconnect(c);
    return grabbed;
}

void WriteFile(const fs::path& file, const std::string& text, fs::perms perms = fs::perms::none) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    if (perms != fs::perms::none) fs::permissions(file, perms, fs::perm_options::add);
}

class AboutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartWindowManager());
        root = x.Home().Root();
        // Only the test's own folders: no handler of this machine's takes part.
        fs::create_directories(root / "empty-data");
        fs::create_directories(root / "empty-config");
    }

    // The environment of the program: no system data or config folders, and a browser variable
    // that names nothing, so that xdg-open finds only what the test registers.
    Env ProgramEnv(const std::string& pathPrefix = {}) const {
        Env env{{"XDG_DATA_DIRS", (root / "empty-data").string()},
                {"XDG_CONFIG_DIRS", (root / "empty-config").string()},
                {"BROWSER", (root / "no-browser").string()}};
        if (!pathPrefix.empty()) env["PATH"] = pathPrefix + ":" + x.ClientEnv().at("PATH");
        return env;
    }

    // A browser that writes its arguments, one a line, and ends; registered in XDG_DATA_HOME as
    // the handler of web pages, HTML and text files and mail.
    void RegisterFakeBrowser() {
        const fs::path script = root / "fake-browser";
        WriteFile(script,
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (root / "args.tmp").string() +
                      "\"\nmv \"" + (root / "args.tmp").string() + "\" \"" + Args().string() +
                      "\"\n",
                  fs::perms::owner_exec);
        const fs::path apps = root / "data" / "applications";
        WriteFile(apps / "fake-browser.desktop",
                  "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" + script.string() +
                      " %u\n");
        std::string list = "[Default Applications]\n";
        for (const char* type : {"x-scheme-handler/https", "x-scheme-handler/http", "text/html",
                                 "text/plain", "text/markdown", "x-scheme-handler/mailto"}) {
            list += std::string(type) + "=fake-browser.desktop\n";
        }
        WriteFile(apps / "mimeapps.list", list);
    }
    fs::path Args() const { return root / "browser-args"; }
    // The arguments the fake browser was started with, once it has been.
    std::optional<std::vector<std::string>> BrowserArgs() const {
        if (!WaitUntil([&] { return fs::exists(Args()); }, 10s)) return std::nullopt;
        std::vector<std::string> args;
        std::stringstream lines(ReadFile(Args()));
        for (std::string line; std::getline(lines, line);) args.push_back(line);
        fs::remove(Args());
        return args;
    }

    // An xdg-open that fails with status, first on the program's PATH.
    std::string FailingXdgOpen(int status) const {
        const fs::path dir = root / ("stub-" + std::to_string(status));
        WriteFile(dir / "xdg-open", "#!/bin/sh\nexit " + std::to_string(status) + "\n",
                  fs::perms::owner_exec);
        return dir.string();
    }

    void Start(const Env& env) {
        program = std::make_unique<Program>(x, std::vector<std::string>{}, env);
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    }

    WindowId OpenAboutByButton() {
        if (!program->ClickControl(IDC_ABOUT)) return 0;
        return x.WaitForWindow(kAboutTitle);
    }
    // A right click on the free strip between the frames and the buttons, then the menu's
    // About item by its access key.
    WindowId OpenAboutByContextMenu() {
        const QRect about = program->ControlRect(IDC_ABOUT);
        if (!x.Click(program->Window(), {about.left() - 5, about.center().y()}, 3)) return 0;
        // The menu takes the keyboard once it is up; until then the key would go to the window.
        if (!WaitUntil([&] { return !x.MenuWindows().empty() && KeyboardGrabbed(x.Display()); }))
            return 0;
        if (!x.RunClient({"xdotool", "key", "a"}).Ok()) return 0;
        return x.WaitForWindow(kAboutTitle);
    }
    void CloseAbout() {
        x.RunClient({"xdotool", "key", "Escape"});
        EXPECT_TRUE(WaitUntil([&] { return !x.WindowShown(kAboutTitle); }));
    }

    // The version line as the box shows it: selected in its label and copied.
    std::optional<std::string> ShownVersionLine(WindowId about) {
        x.SetClipboard("not a colour");
        const QRect line = AboutControlRect(IDC_VERSION);
        if (!x.Click(about, {line.left() + 3, line.center().y()})) return std::nullopt;
        x.RunClient({"xdotool", "key", "--delay", "50", "ctrl+a", "ctrl+c"});
        std::optional<std::string> text;
        WaitUntil([&] {
            text = x.ReadClipboard();
            return text && *text != "not a colour";
        });
        return text;
    }

    // Clicks a link of the About box near its start: links are fitted to their texts.
    bool ClickLink(WindowId about, int id) {
        const QRect r = AboutControlRect(id);
        return x.Click(about, {r.left() + 6, r.top() + 5});
    }

    std::string VersionOutput() const {
        Env env = x.ClientEnv();
        env.erase("DISPLAY");
        return RunCommand({TINTPOST_BIN, "--version"}, env).out;
    }

    XServer x;
    fs::path root;
    std::unique_ptr<Program> program;
};

TEST_F(AboutTest, VersionAndHelpAnswerWithoutADisplayAndAnUnknownOptionFails) {
    Env env = x.ClientEnv();
    env.erase("DISPLAY");
    const RunResult version = RunCommand({TINTPOST_BIN, "--version"}, env);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("Tintpost V" TINTPOST_VERSION " build ", 0), 0u) << version.out;
    EXPECT_GT(version.out.size(), std::string("Tintpost V" TINTPOST_VERSION " build \n").size());

    const RunResult help = RunCommand({TINTPOST_BIN, "--help"}, env);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tintpost", 0), 0u) << help.out;

    const RunResult bad = RunCommand({TINTPOST_BIN, "--no-such-option"}, env);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("Usage: tintpost"), std::string::npos) << bad.err;
}

TEST_F(AboutTest, TheButtonAndTheContextMenuShowTheVersionLineOfTheProgramFile) {
    Start(ProgramEnv());
    std::string expected = VersionOutput();
    ASSERT_FALSE(expected.empty());
    expected.pop_back();  // the newline

    const WindowId first = OpenAboutByButton();
    ASSERT_NE(first, 0u) << program->Stderr();
    EXPECT_EQ(ShownVersionLine(first), expected);
    CloseAbout();

    const WindowId second = OpenAboutByContextMenu();
    ASSERT_NE(second, 0u) << program->Stderr();
    EXPECT_EQ(ShownVersionLine(second), expected);
    CloseAbout();
    EXPECT_TRUE(program->Running());
}

TEST_F(AboutTest, TheLinksHandTheirTargetsToTheBrowserThroughXdgOpen) {
    RegisterFakeBrowser();
    Start(ProgramEnv());
    const WindowId about = OpenAboutByButton();
    ASSERT_NE(about, 0u);

    ASSERT_TRUE(ClickLink(about, IDC_LINK_HOME));
    const auto home = BrowserArgs();
    ASSERT_TRUE(home) << program->Stderr();
    // xdg-open hands a file: URL on as its path. The usage page is an HTML page in Chinese that
    // a browser shows as it is.
    const std::vector<std::string> asUrl{kHomeTarget}, asPath{TINTPOST_USAGE_PAGE};
    EXPECT_TRUE(*home == asUrl || *home == asPath) << (*home).size();
    const std::string page = ReadFile(TINTPOST_USAGE_PAGE);
    EXPECT_NE(page.find("<html lang=\"zh-CN\">"), std::string::npos);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    for (const char* topic :
         {"色值槽", "锁定", "编辑", "取色", "任务栏图标", "参数设置", "Wayland"})
        EXPECT_NE(page.find(std::string("<h2>") + topic), std::string::npos) << topic;

    ASSERT_TRUE(ClickLink(about, IDC_LINK_MAIL));
    EXPECT_EQ(BrowserArgs(), std::vector<std::string>{kMailTarget});
}

TEST_F(AboutTest, TheLinksAreLinksOnTheTabChainWhoseActionOpensThem) {
    ASSERT_TRUE(x.StartAccessibilityBus());
    RegisterFakeBrowser();
    Env env = ProgramEnv();
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    Start(env);
    ASSERT_NE(OpenAboutByButton(), 0u);
    const AccessibleTree reader(x, program->Pid());
    const std::vector<AccessibleNode> tree = reader.WaitForWindow("关于Tintpost Ver 1.0");
    const std::string box = AccessibleTree::WindowPath(tree, "关于Tintpost Ver 1.0");
    ASSERT_FALSE(box.empty());

    // From Close, which has the focus, Tab goes on to the links in the template's order.
    for (int id : {IDC_LINK_MAIL, IDC_LINK_HOME}) {
        const AccessibleNode* link = AccessibleTree::At(tree, box, AboutControlRect(id));
        ASSERT_NE(link, nullptr) << id;
        EXPECT_EQ(link->role, "link") << id;
        ASSERT_TRUE(x.KeysToFocus({"Tab"}));
        EXPECT_TRUE(WaitUntil([&] {
            const std::optional<AccessibleNode> f = reader.Focused();
            return f && f->path == link->path;
        })) << "Tab does not reach link "
            << id;
    }

    const AccessibleNode* home = AccessibleTree::At(tree, box, AboutControlRect(IDC_LINK_HOME));
    ASSERT_TRUE(reader.DoAction(home->path, "Press"));
    const auto args = BrowserArgs();
    ASSERT_TRUE(args) << program->Stderr();
    const std::vector<std::string> asUrl{kHomeTarget}, asPath{TINTPOST_USAGE_PAGE};
    EXPECT_TRUE(*args == asUrl || *args == asPath) << (*args).size();
}

// Enter on a focused link opens it and leaves the box open; on Close it closes the box.
TEST_F(AboutTest, EnterOpensTheFocusedLinkAndElsewhereCloses) {
    RegisterFakeBrowser();
    Start(ProgramEnv());
    const WindowId about = OpenAboutByButton();
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == about; }));
    const struct {
        const char* key;
        std::string target;
    } links[] = {{"Return", kMailTarget}, {"KP_Enter", kHomeTarget}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.key);
        ASSERT_TRUE(x.KeysToFocus({"Tab", link.key}));
        const auto args = BrowserArgs();
        ASSERT_TRUE(args) << program->Stderr();
        // xdg-open hands a file: URL on as its path.
        const std::vector<std::string> asUrl{link.target}, asPath{TINTPOST_USAGE_PAGE};
        EXPECT_TRUE(*args == asUrl || (link.target == kHomeTarget && *args == asPath));
        EXPECT_TRUE(x.WindowShown(kAboutTitle)) << "Enter on the link closed the box";
    }
    // Tab goes round to Close.
    ASSERT_TRUE(x.KeysToFocus({"Tab", "Return"}));
    EXPECT_TRUE(WaitUntil([&] { return !x.WindowShown(kAboutTitle); }));
    EXPECT_FALSE(fs::exists(Args())) << "Enter on Close opened a link";
}

TEST_F(AboutTest, WhenXdgOpenFailsTheWebPageHandlerGetsTheTarget) {
    RegisterFakeBrowser();
    for (int status : {3, 4}) {
        SCOPED_TRACE(status);
        Start(ProgramEnv(FailingXdgOpen(status)));
        const WindowId about = OpenAboutByButton();
        ASSERT_NE(about, 0u);
        ASSERT_TRUE(ClickLink(about, IDC_LINK_HOME));
        EXPECT_EQ(BrowserArgs(), std::vector<std::string>{kHomeTarget});
        program.reset();
    }
}

// A program whose install folder's name is shell code: the handler gets its usage page as a
// percent-encoded file: URL that names the installed page, and a handler that would put the
// target into a quoted shell script is not run at all, so the code in the name never runs.
TEST_F(AboutTest, AnInstallFolderNamedLikeShellCodeReachesNoShell) {
    const std::string pwned = x.Home().Vars().at("HOME") + "/pwned";
    const fs::path prefix = root / "a b $(cd;touch pwned) `id` 'q' \"d\"";
    const fs::path readme = prefix / "share/doc/tintpost/usage.html";
    fs::create_directories(prefix / "bin");
    fs::create_directories(readme.parent_path());
    fs::copy_file(TINTPOST_BIN, prefix / "bin/tintpost");
    fs::permissions(prefix / "bin/tintpost", fs::perms(0755));
    fs::copy_file(TINTPOST_USAGE_PAGE, readme);
    RegisterFakeBrowser();
    const fs::path entry = root / "data/applications/fake-browser.desktop";
    const std::string fakeBrowser = (root / "fake-browser").string();
    const struct {
        const char* what;
        std::string exec;  // the handler's command line
        bool runs;
    } cases[] = {
        {"the target as an argument", fakeBrowser + " %u", true},
        {"the target inside a quoted script", "sh -c \"" + fakeBrowser + " %u\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(entry,
                  "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" + c.exec + "\n");
        program = std::make_unique<Program>(x, ProgramStart{.env = ProgramEnv(FailingXdgOpen(3)),
                                                            .executable = prefix / "bin/tintpost"});
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        const WindowId about = OpenAboutByButton();
        ASSERT_NE(about, 0u);
        ASSERT_TRUE(ClickLink(about, IDC_LINK_HOME));
        if (c.runs) {
            const auto args = BrowserArgs();
            ASSERT_TRUE(args) << program->Stderr();
            ASSERT_EQ(args->size(), 1u);
            const std::string& url = args->front();
            EXPECT_EQ(url.find_first_of(" $()`'\";\\"), std::string::npos) << url;
            const fs::path named = QUrl(QString::fromStdString(url)).toLocalFile().toStdString();
            EXPECT_TRUE(fs::exists(named) && fs::equivalent(named, readme)) << url;
        } else {
            // The outcome of xdg-open stands, as with no handler at all.
            EXPECT_NE(x.WaitForWindow("^Tintpost$", 15s), 0u) << program->Stderr();
            EXPECT_FALSE(fs::exists(Args()));
        }
        EXPECT_FALSE(fs::exists(pwned));
        program.reset();
    }
}

TEST_F(AboutTest, WithNoHandlerAtAllAMessageBoxNamesTheErrorAndTheProgramGoesOn) {
    Start(ProgramEnv());
    const WindowId about = OpenAboutByButton();
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(ClickLink(about, IDC_LINK_HOME));
    const WindowId box = x.WaitForWindow("^Tintpost$", 15s);
    ASSERT_NE(box, 0u) << program->Stderr();

    // Its text can be selected and copied, which also shows that the program still answers. The
    // text starts right of the icon, near the top of the box.
    x.SetClipboard("not a colour");
    x.Click(box, {90, 28});
    x.RunClient({"xdotool", "key", "--delay", "50", "ctrl+a", "ctrl+c"});
    std::optional<std::string> text;
    WaitUntil([&] {
        text = x.ReadClipboard();
        return text && *text != "not a colour";
    });
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Can't open link:\n\nThere is no application associated\nwith the given "
                         "filename extension."),
              std::string::npos)
        << *text;

    x.RunClient({"xdotool", "key", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return !x.WindowShown("^Tintpost$"); }));
    CloseAbout();
    const WindowId again = OpenAboutByButton();
    EXPECT_NE(again, 0u);
}

}  // namespace
