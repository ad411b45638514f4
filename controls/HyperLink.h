// A static text that acts as a link: drawn in link colours with an underlined font, with the
// link cursor and a tooltip that shows the target. A click or the space bar hands the target to
// the desktop through a launcher; when nothing can open it, it beeps and names the error in a
// message box. The shown text and the target are independent. A screen reader sees a link, with
// the target as its description and an action that opens it.
#pragma once

#include <QCursor>
#include <QFont>
#include <QLabel>
#include <optional>

class ILauncher;

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    // The text colours, in the order they win: active (pressed or focused), followed, link.
    static const QColor kLinkColor;
    static const QColor kActiveColor;
    static const QColor kFollowedColor;

    explicit CHyperLink(QWidget* parent = nullptr);

    // What binds the label to the link, once its text and font are in place: an empty target
    // takes the text, an empty text shows the target; the font gets its underline, the control
    // is fitted to its text, and the tooltip shows the target.
    void PreSubclassWindow();
    // The text stays; the tooltip shows the new target and an auto-sized control is refitted.
    void SetLinkTarget(const QString& target);
    const QString& LinkTarget() const { return m_strTarget; }
    void SetLauncher(ILauncher* launcher) { m_launcher = launcher; }

    // The link cursor, shared by all links; without one, the platform's pointing hand.
    static void SetSharedCursor(std::optional<QCursor> cursor);
    static void LoadFallbackCursor();

    void OpenLinkTarget();
    // Beeps, then names the error of code in a message box with the exclamation icon.
    static void ShowLaunchError(int code);
    // The message of that box: "Can't open link:" and the text of the code.
    static QString LaunchErrorText(int code);

    // The colour the text is drawn in now.
    QColor TextColor() const;
    bool IsFollowed() const { return m_bFollowed; }

protected:
    void enterEvent(QEnterEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Accessible;

    void FitToText();
    void Repaint();
    void OnLaunched(int outcome);

    bool m_bActive = false;
    bool m_bFollowed = false;
    QString m_strTarget;
    QFont m_fontLink;
    bool m_subclassed = false;
    ILauncher* m_launcher = nullptr;
};
