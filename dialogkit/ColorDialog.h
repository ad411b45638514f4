// The application's colour dialog, with a seam for tests: while a CColorDialogSeam lives, no
// dialog is shown; the seam records the colour each would have started at and gives the answer
// it was told to, a colour or a cancel.
#pragma once

#include <QColor>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// Asks for a colour in Qt's own colour dialog (never the desktop's), modal to the application
// and starting at initial; prepare fits the dialog out before it shows. Gives the colour chosen,
// or nothing when the dialog was cancelled.
std::optional<QColor> ChooseColor(const QColor& initial,
                                  const std::function<void(QWidget&)>& prepare = {});

class CColorDialogSeam {
public:
    explicit CColorDialogSeam(std::optional<QColor> answer = std::nullopt);
    ~CColorDialogSeam();
    CColorDialogSeam(const CColorDialogSeam&) = delete;
    CColorDialogSeam& operator=(const CColorDialogSeam&) = delete;

    // The answer from now on: a colour, or nothing for a cancel.
    void SetAnswer(std::optional<QColor> answer) { m_answer = answer; }
    // The colours the dialogs would have started at, in the order they were asked for.
    const std::vector<QColor>& Shown() const { return m_shown; }

private:
    friend std::optional<QColor> ChooseColor(const QColor& initial,
                                             const std::function<void(QWidget&)>& prepare);
    std::optional<QColor> m_answer;
    std::vector<QColor> m_shown;
    CColorDialogSeam* m_previous;
};
