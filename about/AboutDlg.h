// The About box: the version line and the legal line read from the program's own file each time
// it opens, the project's texts, and two links, to the usage page and for mail.
#pragma once

#include <QDialog>
#include <QString>

class CHyperLink;
class CFlatButton;
class ILauncher;
class IProgramFile;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(ILauncher& launcher, const IProgramFile& program, QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // Runs the box until Close, Enter, Escape or the close box ends it.
    int DoModal() { return exec(); }

    // The usage link's target: the usage page (an HTML page, so that it opens in the browser)
    // where it is installed with the program, else beside the program in the folder it was built
    // in, as a file: URL, so that it opens with no network.
    static QString HomepageTarget();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void CreateControls();
    void UpdateControls();
    void OnInitDialog();

    CHyperLink* m_linkHome = nullptr;
    CHyperLink* m_linkMail = nullptr;
    CFlatButton* m_btnClose = nullptr;
    QString m_strVersion;
    QString m_strLegal;

    ILauncher& m_launcher;
    const IProgramFile& m_program;
};
