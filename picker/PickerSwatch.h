// The square above the pick button: a hint text at rest, a four-times enlarged view of the pixels
// around the pointer while picking, and the picked colour with its components afterwards. Qt
// repaints from state, so the swatch keeps what it shows and draws it again after an expose.
// Magnifier frames, one per pointer move, go straight to the screen where a direct painter is
// given; Qt then paints the same frame only when it has to. A screen reader reads what it shows
// as a static text: the hint, that the view is magnified, or the readout's lines.
#pragma once

#include <QFont>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include "colour/ColorText.h"
#include "controls/DirectView.h"
#include "platform/DirectPainter.h"

class CPickerSwatch : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Text, Magnifier, Readout };

    explicit CPickerSwatch(QWidget* parent = nullptr);

    // Used, not owned; none: every frame is a repaint.
    void SetDirectPainter(IDirectPainter* painter) { m_direct.SetPainter(painter); }

    void SetText(const QString& text);
    void ShowText();
    // `source` stays the caller's and is read at every repaint; it must live while shown.
    void ShowMagnified(const QImage* source);
    void ShowReadout(colour::PackedColor color, const QString& colorText);

    // Takes a frame of source as ShowMagnified does, for a caller that puts it onto the screen
    // by other means: the next paint shows it; nothing is put or repainted now.
    void SetMagnified(const QImage* source);

    Mode GetMode() const { return m_mode; }
    // What it shows, in words.
    QString ShownText() const;
    static const QFont& ReadoutFont();
    const QStringList& ReadoutLines() const { return m_readoutLines; }

    // The magnifier of source in frame, for a swatch of that size at a whole scale, where every
    // screen pixel is a square block; false for any other case. It uses nothing but its
    // arguments.
    static bool ComposeWholeBlocks(const QImage& source, QSize swatch, qreal ratio, QImage& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Accessible;

    void Repaint();
    void TellNameChanged();
    // The magnified frame, in device pixels, as the swatch shows it.
    void ComposeFrame();
    void PaintMagnifier(QPainter& p) const;
    void PaintReadout(QPainter& p) const;

    Mode m_mode = Mode::Text;
    QString m_text;
    const QImage* m_source = nullptr;
    QImage m_frame;
    CDirectView m_direct{*this};
    colour::PackedColor m_readoutColor = 0;
    QStringList m_readoutLines;
};
