// A page of the options sheet: check boxes laid out by a dialog template, what the sheet's
// buttons do with them, and the exchange between the boxes and the page's states.
#pragma once

#include <QWidget>

class QCheckBox;
struct DialogTemplate;

class COptionPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Between the members and the check boxes: into the boxes, or (save) out of them.
    virtual void DoDataExchange(bool save) = 0;
    // The sheet's OK, after the boxes were read: carries out the states.
    virtual void OnOK() = 0;
    // The sheet's Cancel: nothing is touched.
    virtual void OnCancel() {}
    // Whether the last OK carried out all the page's states.
    bool Applied() const { return m_applied; }

protected:
    // The page's check boxes as its template lays them out, its caption the tab's text.
    void CreateFromTemplate(const DialogTemplate& tmpl);
    // The box of control id; the template must have it.
    QCheckBox* Box(int id) const;
    static void Exchange(bool save, QCheckBox* box, bool& member);

    bool m_applied = false;
};
