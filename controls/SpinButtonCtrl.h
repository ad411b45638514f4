// Two small arrow buttons beside a field (its buddy) that step the field's number by one within a
// range; the Up and Down keys in the field step it too.
#pragma once

#include <QPointer>
#include <QWidget>

class CHexEdit;
class QToolButton;

class CSpinButtonCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CSpinButtonCtrl(QWidget* parent = nullptr);

    // The Up arrow moves towards upper, even when upper is below lower.
    void SetRange(int lower, int upper);
    // The buddy is what a screen reader sees of both, as one spin button; the arrows are never
    // focused.
    void SetBuddy(CHexEdit* buddy);
    int Pos() const { return m_pos; }
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    // What a screen reader calls the two arrows, which show no words.
    void SetArrowNames(const QString& up, const QString& down);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Step(int delta);
    int Clamp(int value) const;

    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    QPointer<CHexEdit> m_buddy;
    // The same object, for the event filter: that also sees the buddy's last events while it is
    // being destroyed and no longer is a CHexEdit, when even testing m_buddy is a bad cast.
    QPointer<QObject> m_buddyObject;
    QToolButton* m_btnUp;
    QToolButton* m_btnDown;
};
