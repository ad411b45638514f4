#include "picker/PickerSwatch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dialogkit/AccessibleFactory.h"
#include "platform/PackedColor.h"
#include "res/Resource.h"
#include "res/Strings.h"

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

const QFont& CPickerSwatch::ReadoutFont() {
    // Made at the first readout, not at start-up: finding the sizes loads the font's file.
    static const QFont font = MakeReadoutFont();
    return font;
}

// Qt would see an empty area.
class CPickerSwatch::Accessible : public QAccessibleWidget {
public:
    explicit Accessible(CPickerSwatch* swatch)
        : QAccessibleWidget(swatch, QAccessible::StaticText), m_swatch(swatch) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return m_swatch->ShownText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

private:
    CPickerSwatch* m_swatch;
};

CPickerSwatch::CPickerSwatch(QWidget* parent) : QWidget(parent) {
    InstallAccessibleFactory<CPickerSwatch, Accessible>();
    // Clicks fall through to the window, which is dragged by any point but the pick button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every mode paints the whole swatch, so nothing behind it needs painting first: that halves
    // the cost of a magnifier frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString CPickerSwatch::ShownText() const {
    switch (m_mode) {
        case Mode::Magnifier:
            return res::LoadString(IDS_ACC_MAGNIFIER);
        case Mode::Readout:
            return m_readoutLines.join(u' ');
        case Mode::Text:
            break;
    }
    return m_text;
}

void CPickerSwatch::TellNameChanged() {
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void CPickerSwatch::SetText(const QString& text) {
    m_text = text;
    if (m_mode != Mode::Text) return;
    Repaint();
    TellNameChanged();
}

void CPickerSwatch::ShowText() {
    m_mode = Mode::Text;
    m_source = nullptr;
    Repaint();
    TellNameChanged();
}

void CPickerSwatch::ShowMagnified(const QImage* source) {
    SetMagnified(source);
    // Through Qt a frame costs a repaint and a flush of the window, several times what the
    // frame itself takes.
    if (m_direct.Put(m_frame)) return;
    Repaint();
}

void CPickerSwatch::SetMagnified(const QImage* source) {
    // Every frame comes here; only the first of a run changes what the swatch shows in words.
    if (m_mode != Mode::Magnifier) {
        m_mode = Mode::Magnifier;
        TellNameChanged();
    }
    m_source = source;
    ComposeFrame();
}

void CPickerSwatch::Repaint() {
    m_direct.Repaint();
}

void CPickerSwatch::ComposeFrame() {
    const qreal ratio = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * ratio).toSize();
    if (m_frame.size() != device || m_frame.format() != QImage::Format_RGB32)
        m_frame = QImage(device, QImage::Format_RGB32);
    m_frame.setDevicePixelRatio(ratio);
    if (m_source && ComposeWholeBlocks(*m_source, size(), ratio, m_frame)) return;
    QPainter p(&m_frame);
    PaintMagnifier(p);
}

bool CPickerSwatch::ComposeWholeBlocks(const QImage& source, QSize swatch, qreal ratio,
                                       QImage& frame) {
    // The usual case, by far the cheapest way: a swatch four times the source in each direction
    // at a whole scale, where every screen pixel is a square block. It gives exactly what
    // PaintMagnifier paints; any other case is left to it.
    if (source.format() != QImage::Format_RGB32 || ratio != std::round(ratio)) return false;
    const int scale = static_cast<int>(ratio);
    const int block = 4 * scale;
    if (source.width() * block != frame.width() || source.height() * block != frame.height() ||
        swatch.width() != swatch.height())
        return false;
    // Straight through the rows: this runs at every pointer move, and the calls a scan line
    // costs each time are most of the work for a swatch this small.
    const int columns = source.width();
    const int rows = source.height();
    const qsizetype inStride = source.bytesPerLine();
    const qsizetype outStride = frame.bytesPerLine();
    const uchar* in = source.constBits();
    uchar* const out = frame.bits();
    const auto rowBytes = static_cast<std::size_t>(columns) * block * 4;
    for (int sy = 0; sy < rows; ++sy, in += inStride) {
        const auto* pixels = reinterpret_cast<const QRgb*>(in);
        uchar* const blockTop = out + qsizetype(sy) * block * outStride;
        auto* first = reinterpret_cast<QRgb*>(blockTop);
        for (int sx = 0; sx < columns; ++sx)
            std::fill_n(first + qsizetype(sx) * block, block, pixels[sx]);
        for (int by = 1; by < block; ++by) std::memcpy(blockTop + by * outStride, first, rowBytes);
    }
    const int c = swatch.width() / 2;
    const QRect frameRect = frame.rect();
    for (const QRect& segment : {QRect(c - 4, c, 8, 1), QRect(c, c - 4, 1, 8)}) {
        const QRect d = QRect(segment.topLeft() * scale, segment.size() * scale) & frameRect;
        for (int y = d.top(); y <= d.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(out + y * outStride);
            for (int x = d.left(); x <= d.right(); ++x) row[x] = ~row[x] | 0xFF000000u;
        }
    }
    return true;
}

void CPickerSwatch::ShowReadout(colour::PackedColor color, const QString& colorText) {
    m_mode = Mode::Readout;
    m_source = nullptr;
    m_readoutColor = color;
    const colour::Components c = colour::UnpackColor(color);
    m_readoutLines = {colorText, QString::asprintf("R:%03d", c.r), QString::asprintf("G:%03d", c.g),
                      QString::asprintf("B:%03d", c.b)};
    Repaint();
    TellNameChanged();
}

void CPickerSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    switch (m_mode) {
        case Mode::Text:
            p.fillRect(rect(), palette().color(QPalette::Window));
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
            break;
        case Mode::Magnifier:
            // The frame the screen shows, unless the scale has changed since it was made.
            if (m_frame.size() != (QSizeF(size()) * devicePixelRatioF()).toSize()) ComposeFrame();
            p.drawImage(QPoint(0, 0), m_frame);
            break;
        case Mode::Readout:
            PaintReadout(p);
            break;
    }
}

void CPickerSwatch::PaintMagnifier(QPainter& p) const {
    if (!m_source || m_source->isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const int w = width();
    // Nearest-neighbour scaling (no smooth transform) keeps each screen pixel a crisp block.
    p.drawImage(rect(), *m_source);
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
    p.setFont(ReadoutFont());
    // Lines 12 px apart in a 14 px font overlap; drawn top to bottom, each covers the one above
    // it. The last line may run past a small swatch and is cut off.
    for (int i = 0; i < m_readoutLines.size(); ++i) {
        p.drawText(QRect(2, 12 * i, width() - 2, 14 + 4), Qt::AlignLeft | Qt::AlignTop,
                   m_readoutLines[i]);
    }
}
