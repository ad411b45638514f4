// The status area: a label whose every new text a screen reader says, wherever the focus is.
#pragma once

#include <QLabel>

class CStatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit CStatusLabel(QWidget* parent = nullptr);

    // Shows text and tells a screen reader of it, once.
    void SetStatus(const QString& text);

private:
    class Accessible;
};
