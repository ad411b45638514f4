#include "about/AboutDlg.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>

#include "about/VersionBlock.h"
#include "controls/FlatButton.h"
#include "controls/HyperLink.h"
#include "dialogkit/DialogTemplate.h"
#include "platform/QtString.h"
#include "res/DialogTemplates.h"
#include "res/Pictures.h"
#include "res/Resource.h"
#include "res/Strings.h"

CAboutDlg::CAboutDlg(ILauncher& launcher, const IProgramFile& program, QWidget* parent)
    : QDialog(parent), m_launcher(launcher), m_program(program) {
    CreateControls();
    OnInitDialog();
}

CAboutDlg::~CAboutDlg() = default;

QString CAboutDlg::HomepageTarget() {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString installed = dir + QStringLiteral("/../share/doc/tintpost/usage.html");
    const QString beside = dir + QStringLiteral("/usage.html");
    const QString page = QFileInfo::exists(installed) || !QFileInfo::exists(beside)
                             ? QFileInfo(installed).absoluteFilePath()
                             : beside;
    // QUrl keeps $ ( ) ' raw in a file URL however it is encoded, and spaces too in its display
    // text, where whatever opens the link may take them for shell syntax. A file name needs no
    // delimiter but the slash: every other byte outside the unreserved set is encoded.
    return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(page, "/"));
}

void CAboutDlg::CreateControls() {
    const DialogTemplate& tmpl = res::AboutDialogTemplate();
    const DialogBaseUnits base = SetUpDialogWindow(this, tmpl);

    const auto make = [this](const ControlTemplate& c) -> QWidget* {
        const QString text = QString::fromUtf8(c.text);
        if (c.id == IDC_LINK_HOME || c.id == IDC_LINK_MAIL) {
            auto* link = new CHyperLink(this);
            link->setText(text);
            (c.id == IDC_LINK_HOME ? m_linkHome : m_linkMail) = link;
            return link;
        }
        if (c.id == IDOK) {
            m_btnClose = new CFlatButton(this);
            m_btnClose->setText(text);
            connect(m_btnClose, &QAbstractButton::clicked, this, &QDialog::accept);
            return m_btnClose;
        }
        if (c.kind == ControlKind::GroupBox) return new QGroupBox(text, this);
        if (c.kind == ControlKind::EtchedLine) {
            auto* line = new QFrame(this);
            line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            return line;
        }
        auto* label = new QLabel(this);
        if (c.kind == ControlKind::Icon) {
            label->setPixmap(res::LoadIconPicture(text.toInt(), 32));
        } else {
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
        }
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    ::CreateControls(tmpl, base, make);
    // The version and legal lines can be selected and copied, for a report of a fault.
    for (int id : {IDC_VERSION, IDC_LEGAL}) {
        if (auto* l = qobject_cast<QLabel*>(GetDlgItem(this, id)))
            l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    m_btnClose->setFocus();
}

// The members' texts into their controls; nothing in the box edits them.
void CAboutDlg::UpdateControls() {
    qobject_cast<QLabel*>(GetDlgItem(this, IDC_VERSION))->setText(m_strVersion);
    qobject_cast<QLabel*>(GetDlgItem(this, IDC_LEGAL))->setText(m_strLegal);
}

void CAboutDlg::OnInitDialog() {
    // Binding the links: their targets are their texts until they are set below.
    for (CHyperLink* link : {m_linkHome, m_linkMail}) {
        link->SetLauncher(&m_launcher);
        link->PreSubclassWindow();
    }

    // Read now, each time the box opens, from the file that runs.
    const CVersionBlock block(m_program);
    m_strVersion = ToQString(VersionLine(block));
    m_strLegal = ToQString(block.GetLegalText());

    m_linkMail->SetLinkTarget(res::LoadString(IDS_MAIL_TARGET));
    m_linkHome->SetLinkTarget(HomepageTarget());
    CHyperLink::SetSharedCursor(res::LoadLinkCursor());

    UpdateControls();
}

void CAboutDlg::keyPressEvent(QKeyEvent* e) {
    if (!e->modifiers() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Close is the default button: Enter means it, unless another button has the focus.
        if (auto* b = qobject_cast<QAbstractButton*>(focusWidget())) {
            b->click();
        } else {
            accept();
        }
        return;
    }
    QDialog::keyPressEvent(e);  // Escape ends the box
}
