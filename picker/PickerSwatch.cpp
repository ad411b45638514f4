#include "picker/PickerSwatch.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/PackedColor.h"

namespace {

// The readout's lines are laid out for a font whose character cell, ascent plus descent, is
// 14 px high; the em of such a font is smaller. Of the sizes that fit the cell, the largest.
QFont MakeReadoutFont() {
    constexpr int kCellHeight = 14;
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                      QStringLiteral("DejaVu Serif")});
    font.setStyleHint(QFont::Serif, QFont::PreferQuality);
    font.setWeight(QFont::Normal);
    int fitting = 1;
    for (int px = 2; px <= kCellHeight; ++px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).height() > kCellHeight) break;
        fitting = px;
    }
    font.setPixelSize(fitting);
    return font;
}

}  // namespace

CPickerSwatch::CPickerSwatch(QWidget* parent) : QWidget(parent), m_readoutFont(MakeReadoutFont()) {
    // Clicks fall through to the window, which is dragged by any point but the pick button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every mode paints the whole swatch, so nothing behind it needs painting first: that halves
    // the cost of a magnifier frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPickerSwatch::SetText(const QString& text) {
    m_strText = text;
    if (m_mode == Mode::Text) update();
}

void CPickerSwatch::ShowText() {
    m_mode = Mode::Text;
    m_pSource = nullptr;
    update();
}

void CPickerSwatch::ShowMagnified(const QImage* source) {
    m_mode = Mode::Magnifier;
    m_pSource = source;
    update();
}

void CPickerSwatch::ShowReadout(colour::PackedColor color, const QString& colorText) {
    m_mode = Mode::Readout;
    m_pSource = nullptr;
    m_readoutColor = color;
    const colour::Components c = colour::UnpackColor(color);
    m_readoutLines = {colorText, QString::asprintf("R:%03d", c.r), QString::asprintf("G:%03d", c.g),
                      QString::asprintf("B:%03d", c.b)};
    update();
}

void CPickerSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    switch (m_mode) {
        case Mode::Text:
            p.fillRect(rect(), palette().color(QPalette::Window));
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_strText);
            break;
        case Mode::Magnifier:
            PaintMagnifier(p);
            break;
        case Mode::Readout:
            PaintReadout(p);
            break;
    }
}

void CPickerSwatch::PaintMagnifier(QPainter& p) const {
    if (!m_pSource || m_pSource->isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const int w = width();
    // Nearest-neighbour scaling (no smooth transform) keeps each screen pixel a crisp block.
    p.drawImage(rect(), *m_pSource);
    // Two separately inverted segments: the pixel where they cross is inverted twice and so
    // shows its true colour. Both are centred at half the width, as the swatch is square.
    const int c = w / 2;
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(QRect(c - 4, c, 8, 1), Qt::black);
    p.fillRect(QRect(c, c - 4, 1, 8), Qt::black);
}

void CPickerSwatch::PaintReadout(QPainter& p) const {
    const QColor back = ToQColor(m_readoutColor);
    p.fillRect(rect(), back);
    // Flipping the top bit of each component gives a text colour that differs from any
    // background by half the range.
    p.setPen(ToQColor(m_readoutColor ^ 0x808080u));
    p.setBackground(back);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setFont(m_readoutFont);
    // Lines 12 px apart in a 14 px font overlap; drawn top to bottom, each covers the one above
    // it. The last line may run past a small swatch and is cut off.
    for (int i = 0; i < m_readoutLines.size(); ++i) {
        p.drawText(QRect(2, 12 * i, width() - 2, 14 + 4), Qt::AlignLeft | Qt::AlignTop,
                   m_readoutLines[i]);
    }
}
