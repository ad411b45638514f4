// The application's message box, with a seam for tests: while a CMessageBoxSeam lives, boxes are
// not shown; the seam records them and gives the answer it was told to.
#pragma once

#include <QString>
#include <vector>

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr int IDOK_ANSWER = 1;

// Shows text modally over the active window, titled with the application's name, and gives the
// answer (IDOK_ANSWER for the OK button). Other windows keep painting while it is open.
int AfxMessageBox(const QString& text, unsigned type = MB_OK);

class CMessageBoxSeam {
public:
    struct SShown {
        QString text;
        unsigned type;
    };
    explicit CMessageBoxSeam(int answer = IDOK_ANSWER);
    ~CMessageBoxSeam();
    CMessageBoxSeam(const CMessageBoxSeam&) = delete;
    CMessageBoxSeam& operator=(const CMessageBoxSeam&) = delete;

    const std::vector<SShown>& Shown() const { return m_shown; }

private:
    friend int AfxMessageBox(const QString& text, unsigned type);
    int m_answer;
    std::vector<SShown> m_shown;
    CMessageBoxSeam* m_previous;
};
