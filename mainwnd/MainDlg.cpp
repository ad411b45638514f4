#include "mainwnd/MainDlg.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <functional>
#include <map>
#include <type_traits>

#include "controls/DblClkFlatButton.h"
#include "controls/FlatButton.h"
#include "controls/FlatToggleButton.h"
#include "controls/FrameBox.h"
#include "controls/HexEdit.h"
#include "controls/SpinButtonCtrl.h"
#include "controls/StateBitmapButton.h"
#include "controls/StatusLabel.h"
#include "dialogkit/AccessibleFactory.h"
#include "mainwnd/MainDlgAccessible.h"
#include "picker/PickerDlg.h"
#include "platform/ClipboardService.h"
#include "platform/QtString.h"
#include "res/DialogTemplates.h"
#include "res/Pictures.h"
#include "res/Strings.h"

CMainDlg::CMainDlg(const SAppServices& services, QWidget* parent)
    : QDialog(parent),
      m_services(services),
      m_exchange(m_slots, services.clipboard),
      m_tray(services.tray, *this, *this) {
    InstallAccessibleFactory<CMainDlg, Accessible>();
    m_hIcon.addPixmap(res::LoadIconPicture(IDR_MAINFRAME, 16));
    m_hIcon.addPixmap(res::LoadIconPicture(IDR_MAINFRAME, 32));
    m_pFloatWnd =
        std::make_unique<CPickerDlg>(*this, services.screen, services.grab, services.settings);
    CreateControls();
    OnInitDialog();
}

CMainDlg::~CMainDlg() {
    // The icon goes before the menu it shows, and the tray menu before the copy menu it holds.
    m_tray.DeleteIcon();
    m_menuTray.DestroyMenu();
    m_menuCopy.DestroyMenu();
    m_menuSystem.DestroyMenu();
    m_pFloatWnd.reset();
}

int CMainDlg::DoModal() {
    QEventLoop loop;
    int result = Rejected;
    connect(this, &QDialog::finished, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    PlaceFirst();
    show();
    loop.exec();
    return result;
}

// The class behind each control of the template that has an id, and the member that holds it:
// the controls are made as the members say, as a dialog's data exchange binds them.
std::map<int, std::function<QWidget*()>> CMainDlg::ControlMembers() {
    std::map<int, std::function<QWidget*()>> members;
    const auto bind = [&](int id, auto*& member) {
        using Control = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        members[id] = [this, &member] { return member = new Control(this); };
    };
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        bind(LockId(n), m_btnLock[i]);
        bind(LabelId(n), m_lblSlot[i]);
        bind(ColorId(n), m_btnColor[i]);
        bind(SelectId(n), m_btnSelect[i]);
    }
    bind(IDC_RED, m_editRed);
    bind(IDC_RED_SPIN, m_spinRed);
    bind(IDC_GREEN, m_editGreen);
    bind(IDC_GREEN_SPIN, m_spinGreen);
    bind(IDC_BLUE, m_editBlue);
    bind(IDC_BLUE_SPIN, m_spinBlue);
    bind(IDC_HEX, m_editHex);
    bind(IDOK, m_btnHide);
    bind(IDC_SETTINGS, m_btnSettings);
    bind(IDC_ABOUT, m_btnAbout);
    bind(IDC_PALETTE, m_btnPalette);
    bind(IDC_EXIT, m_btnExit);
    bind(IDC_STATUS, m_lblStatus);
    bind(IDC_PICKER_TOGGLE, m_btnPicker);
    return members;
}

void CMainDlg::CreateControls() {
    const DialogTemplate& tmpl = res::MainDialogTemplate();
    const DialogBaseUnits base = SetUpDialogWindow(this, tmpl);

    const std::map<int, std::function<QWidget*()>> members = ControlMembers();
    ::CreateControls(tmpl, base,
                     [&](const ControlTemplate& c) { return CreateControl(c, members); });

    m_lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblStatus->setWordWrap(true);
    connect(m_editHex, &CHexEdit::EnChange, this, &CMainDlg::OnHexChanged);
    for (CHexEdit* e : {m_editRed, m_editGreen, m_editBlue})
        connect(e, &CHexEdit::EnChange, this, &CMainDlg::OnComponentChanged);

    SeatSpinButtons();

    // Only the colour buttons edit a slot on a double click: for the other three it is one click.
    for (CDblClkFlatButton* b : {m_btnHide, m_btnSettings, m_btnAbout})
        b->SetReportsDoubleClick(false);
}

QWidget* CMainDlg::CreateControl(const ControlTemplate& c,
                                 const std::map<int, std::function<QWidget*()>>& members) {
    const QString text = QString::fromUtf8(c.text);
    QWidget* w = nullptr;
    if (c.id == IDC_STATIC) {
        // Unbound statics are plain labels and frames.
        if (c.kind == ControlKind::GroupBox) {
            w = new CFrameBox(text, this);
        } else {
            w = new QLabel(text, this);
        }
    } else {
        const auto member = members.find(c.id);
        if (member == members.end()) return nullptr;
        w = member->second();
    }
    const int id = c.id;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
        // A click is the button's command, as a menu item's choice is, carried out at once.
        // The toggle buttons never click: they report their flips by their id instead.
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    if (auto* t = qobject_cast<CFlatToggleButton*>(w))
        connect(t, &CFlatToggleButton::ToggleClicked, this, &CMainDlg::OnToggleClicked);
    // Only the colour buttons report a double click (CreateControls): it edits the current slot.
    if (auto* d = qobject_cast<CDblClkFlatButton*>(w))
        connect(d, &CDblClkFlatButton::DoubleClicked, this, &CMainDlg::OnEditSlotColor);
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
        // Slot texts may hold whatever was pasted into the hex field: never markup.
        l->setTextFormat(Qt::PlainText);
    }
    if (auto* e = qobject_cast<CHexEdit*>(w)) e->SetNumberOnly(c.kind == ControlKind::NumberEdit);
    if (auto* t = qobject_cast<CFlatToggleButton*>(w))
        t->SetPushLikeCheckBox(c.kind == ControlKind::PushLikeCheckBox);
    return w;
}

// The spin buttons sit inside the right end of the field they step, as their buddy.
void CMainDlg::SeatSpinButtons() {
    const std::array<std::pair<CSpinButtonCtrl*, CHexEdit*>, 3> spins{
        {{m_spinRed, m_editRed}, {m_spinGreen, m_editGreen}, {m_spinBlue, m_editBlue}}};
    for (auto [spin, edit] : spins) {
        QRect field = edit->geometry();
        const int w = spin->width();
        spin->setGeometry(field.right() - w + 1, field.top(), w, field.height());
        field.setWidth(field.width() - w + 1);
        edit->setGeometry(field);
        spin->SetBuddy(edit);
    }
}

void CMainDlg::OnCommand(int id) {
    if (id >= ColorId(1) && id <= ColorId(colour::kSlotCount)) {
        OnCopySlot(id - ColorId(1) + 1);
        return;
    }
    if (id >= SelectId(1) && id <= SelectId(colour::kSlotCount)) {
        OnSelectSlot(id - SelectId(1) + 1);
        return;
    }
    switch (id) {
        case IDOK:
            OnOK();
            break;
        case IDC_EXIT:
        case ID_TRAY_EXIT:
            OnExit();
            break;
        case IDC_PALETTE:
            OnEditSlotColor();
            break;
        case IDC_SETTINGS:
            OnSettings();
            break;
        case IDC_ABOUT:
            OnAbout();
            break;
        case ID_SHOW_MAIN:
            OnShowMain();
            break;
        case ID_PICKER_MENU:
            OnPickerMenu();
            break;
        default:
            break;
    }
}

namespace {

// X11 repeats a held key as a release and a press of the same server time. Qt tells such a
// press by the release it finds waiting before it, which it misses when the two arrive apart;
// the release seen here then gives the press away by its time. Keys sent by other programs may
// carry no time at all, and are never taken for repeats.
bool IsRepeat(const QKeyEvent& press, unsigned long lastReleaseTime) {
    return press.isAutoRepeat() || (press.timestamp() != 0 && press.timestamp() == lastReleaseTime);
}

}  // namespace

void CMainDlg::keyPressEvent(QKeyEvent* e) {
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Enter is the Hide button's command wherever the focus is: the owner-drawn buttons
        // never take it for themselves, so it can neither copy a slot nor end the program.
        OnCommand(IDOK);
        return;
    }
    // The Menu key comes as a context-menu request by itself; Shift+F10 is made one here.
    if (SendContextMenuKey(this, e)) return;
    if (e->key() == Qt::Key_Escape && IsRepeat(*e, m_escapeReleaseTime)) {
        // A held Escape that closed a box over this window goes on repeating here once the box
        // has gone; only a press of its own ends the program. The server repeats a key as a
        // release and a press of the same time, and Qt marks the pair as a repeat only when it
        // reads both at once: a press of the same time as the last release is one, too.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);  // Escape ends the window
}

void CMainDlg::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) m_escapeReleaseTime = e->timestamp();
    QDialog::keyReleaseEvent(e);
}

void CMainDlg::SetStatusText(const std::string& text) {
    const std::string& shown = text.empty() ? colour::StartupStatusText() : text;
    m_lblStatus->SetStatus(ToQString(shown));
}

void CMainDlg::BuildCopyMenu() {
    m_menuCopy.CreatePopupMenu();
    for (int i = 0; i < colour::kSlotCount; ++i) {
        const std::string& t = m_slots.At(i + 1).text;
        m_menuCopy.AppendMenu(CMenu::MF_STRING, ColorId(i + 1), ToQString(t));
        m_menuCopy.CheckMenuItem(i, CMenu::MF_UNCHECKED);  // each may carry the current's tick
    }
}
