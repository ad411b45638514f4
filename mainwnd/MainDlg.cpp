#include "mainwnd/MainDlg.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

#include "controls/DblClkFlatButton.h"
#include "controls/FlatButton.h"
#include "controls/FlatToggleButton.h"
#include "controls/HexEdit.h"
#include "controls/SpinButtonCtrl.h"
#include "controls/StateBitmapButton.h"
#include "picker/PickerDlg.h"
#include "res/DialogTemplates.h"
#include "res/Pictures.h"

CMainDlg::CMainDlg(QWidget* parent) : CMessageWindow<QDialog>(parent) {
    m_hIcon.addPixmap(res::LoadIconPicture(128, 16));
    m_hIcon.addPixmap(res::LoadIconPicture(128, 32));
    m_pFloatWnd = std::make_unique<CPickerDlg>(nullptr, nullptr);
    CreateControls();
    OnInitDialog();
}

CMainDlg::~CMainDlg() {
    m_menuCopy.DestroyMenu();
    m_pFloatWnd.reset();
}

int CMainDlg::DoModal() {
    QEventLoop loop;
    int result = Rejected;
    connect(this, &QDialog::finished, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    show();
    loop.exec();
    return result;
}

void CMainDlg::CreateControls() {
    const DialogTemplate& tmpl = res::MainDialogTemplate();
    const QFont font = DialogFont(tmpl);
    setFont(font);
    const DialogBaseUnits base = BaseUnitsForFont(font);

    setWindowTitle(QString::fromUtf8(tmpl.caption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(DialogUnitsToPixels(QSize(tmpl.cx, tmpl.cy), base));

    QList<QWidget*> frames;
    for (const ControlTemplate& c : tmpl.controls) {
        const QString text = QString::fromUtf8(c.text);
        QWidget* w = nullptr;
        const int id = c.id;
        if (id >= IDC_LOCK_FIRST && id < IDC_LOCK_FIRST + 8) {
            auto* b = new CFlatToggleButton(this);
            m_btnLock[static_cast<std::size_t>(id - IDC_LOCK_FIRST)] = b;
            w = b;
        } else if (id >= 1000 && id < 1008) {
            auto* l = new QLabel(text, this);
            m_lblSlot[static_cast<std::size_t>(id - 1000)] = l;
            w = l;
        } else if (id >= IDC_COLOR_FIRST && id < IDC_COLOR_FIRST + 8) {
            auto* b = new CDblClkFlatButton(this);
            m_btnColor[static_cast<std::size_t>(id - IDC_COLOR_FIRST)] = b;
            w = b;
        } else if (id >= IDC_SELECT_FIRST && id < IDC_SELECT_FIRST + 8) {
            auto* b = new CStateBitmapButton(this);
            m_btnSelect[static_cast<std::size_t>(id - IDC_SELECT_FIRST)] = b;
            w = b;
        } else if (c.kind == ControlKind::Edit || c.kind == ControlKind::NumberEdit) {
            auto* e = new CHexEdit(this);
            e->SetNumberOnly(c.kind == ControlKind::NumberEdit);
            if (id == IDC_HEX) {
                m_editHex = e;
                connect(e, &CHexEdit::EnChange, this, &CMainDlg::OnHexChanged);
            } else {
                (id == IDC_RED ? m_editRed : id == IDC_GREEN ? m_editGreen : m_editBlue) = e;
                connect(e, &CHexEdit::EnChange, this, &CMainDlg::OnComponentChanged);
            }
            w = e;
        } else if (c.kind == ControlKind::UpDown) {
            auto* s = new CSpinButtonCtrl(this);
            (id == IDC_RED_SPIN ? m_spinRed : id == IDC_GREEN_SPIN ? m_spinGreen : m_spinBlue) = s;
            w = s;
        } else if (c.kind == ControlKind::GroupBox) {
            w = new QGroupBox(text, this);
            frames << w;
        } else if (c.kind == ControlKind::Static) {
            auto* l = new QLabel(text, this);
            if (id == IDC_STATUS) {
                m_lblStatus = l;
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                l->setWordWrap(true);
            }
            w = l;
        } else if (id == IDC_PICKER_TOGGLE) {
            m_btnPicker = new CFlatToggleButton(this);
            w = m_btnPicker;
        } else if (id == IDC_PALETTE || id == IDC_EXIT) {
            auto* b = new CFlatButton(this);
            (id == IDC_PALETTE ? m_btnPalette : m_btnExit) = b;
            w = b;
        } else {
            auto* b = new CDblClkFlatButton(this);
            (id == IDOK ? m_btnHide : id == IDC_SETTINGS ? m_btnSettings : m_btnAbout) = b;
            w = b;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setText(text);
            // A click is the button's command, as a menu item's choice is. The toggle buttons
            // never click: they report through WM_TOGGLE_CLICKED.
            connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        }
        // Slot texts may hold whatever was pasted into the hex field: never markup.
        if (auto* l = qobject_cast<QLabel*>(w)) l->setTextFormat(Qt::PlainText);
        w->setFocusPolicy(c.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w)) w->setFocusPolicy(Qt::NoFocus);
        PlaceControl(w, c, base);
    }
    // Frames are drawn behind the controls they surround and never take their clicks.
    for (QWidget* f : frames) {
        f->lower();
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The spin buttons sit inside the right end of the field they step, as their buddy.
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

    // Commands whose windows are not part of this program yet stay visibly unavailable.
    for (QWidget* w : {static_cast<QWidget*>(m_btnHide), static_cast<QWidget*>(m_btnSettings),
                       static_cast<QWidget*>(m_btnAbout)}) {
        w->setEnabled(false);
    }
}

LRESULT CMainDlg::OnMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (msg) {
        case WM_COMMAND:
            OnCommand(static_cast<int>(wParam & 0xFFFF));
            return 0;
        case WM_EDIT_SLOT_COLOR:
            OnEditSlotColor();
            return 0;
        case WM_TOGGLE_CLICKED:
            OnToggleClicked(static_cast<int>(wParam));
            return 0;
        case WM_TOGGLE_MAIN:
            OnToggleMain();
            return 0;
        case WM_SHOW_COPY_MENU:
            OnShowCopyMenu();
            return 0;
        case WM_PICKED_COLOR:
            OnPickedColor(static_cast<colour::PackedColor>(wParam));
            return 0;
        default:
            return 0;
    }
}

void CMainDlg::OnCommand(int id) {
    if (id >= IDC_COLOR_FIRST && id < IDC_COLOR_FIRST + 8) {
        OnCopySlot(id - IDC_COLOR_FIRST + 1);
        return;
    }
    if (id >= IDC_SELECT_FIRST && id < IDC_SELECT_FIRST + 8) {
        OnSelectSlot(id - IDC_SELECT_FIRST + 1);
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
        case ID_SHOW_MAIN:
            OnShowMain();
            break;
        default:
            break;
    }
}

void CMainDlg::keyPressEvent(QKeyEvent* e) {
    if (!e->modifiers() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // A focused push button takes Enter as its own click; anywhere else it means the Hide
        // button.
        if (auto* b = qobject_cast<CFlatButton*>(focusWidget())) {
            b->click();
        } else {
            OnCommand(IDOK);
        }
        return;
    }
    QDialog::keyPressEvent(e);  // Escape ends the window
}

void CMainDlg::SetStatusText(const std::string& text) {
    const std::string& shown = text.empty() ? colour::StartupStatusText() : text;
    m_lblStatus->setText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
}

void CMainDlg::BuildCopyMenu() {
    m_menuCopy.CreatePopupMenu();
    for (int i = 0; i < colour::kSlotCount; ++i) {
        const std::string& t = m_slots.At(i + 1).text;
        m_menuCopy.AppendMenu(CMenu::MF_STRING, IDC_COLOR_FIRST + i, QString::fromStdString(t));
    }
}
