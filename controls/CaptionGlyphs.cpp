#include "controls/CaptionGlyphs.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Qt places text in 64ths of a pixel.
constexpr int kFixed = 64;

// Every ordered pair of kChars exactly once: after "##", each further character m meets all
// before it as m m c1 m c2 m ... c(m-1) m #, which ends on '#' again.
QString EveryPair() {
    const std::u16string_view chars = CCaptionGlyphs::kChars;
    QString s;
    const auto count = static_cast<qsizetype>(chars.size());
    s.reserve(count * count + 1);
    s += QChar(chars[0]);
    s += QChar(chars[0]);
    for (std::size_t m = 1; m < chars.size(); ++m) {
        s += QChar(chars[m]);
        s += QChar(chars[m]);
        for (std::size_t i = 1; i < m; ++i) {
            s += QChar(chars[i]);
            s += QChar(chars[m]);
        }
        s += QChar(chars[0]);
    }
    return s;
}

struct Laid {
    std::vector<int> x;  // each character's glyph, in 64ths from the line's start
    int width = 0;       // the line's advance, which the caption is centred by
};

// The glyph positions of text laid out on one line, as the painter lays it out; nothing when it
// is not one glyph per character from a single font on one baseline.
std::optional<Laid> LayOut(const QString& text, const QFont& font, const QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) return std::nullopt;
    line.setLineWidth(1e6);
    layout.endLayout();
    if (layout.lineCount() != 1) return std::nullopt;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty()) return std::nullopt;
    std::vector<QPointF> points;
    for (const QGlyphRun& run : runs) {
        if (run.rawFont() != runs.first().rawFont()) return std::nullopt;
        const QList<QPointF> positions = run.positions();
        points.insert(points.end(), positions.begin(), positions.end());
    }
    if (points.size() != static_cast<std::size_t>(text.size())) return std::nullopt;
    std::sort(points.begin(), points.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    Laid laid;
    laid.x.reserve(points.size());
    for (const QPointF& pt : points) {
        if (pt.y() != points.front().y()) return std::nullopt;
        laid.x.push_back(qRound(pt.x() * kFixed));
    }
    laid.width = qRound(line.horizontalAdvance() * kFixed);
    return laid;
}

QRgb Pixel(const QImage& image, int x, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

}  // namespace

void CCaptionGlyphs::Reset() {
    m_state = State::Unprepared;
    m_face = Face{};
    m_sheet = QImage();
}

int CCaptionGlyphs::IndexOf(QChar c) {
    const std::size_t at = kChars.find(c.unicode());
    return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

void CCaptionGlyphs::Prepare(Face face) {
    m_face = std::move(face);
    m_sheet = QImage();
    m_state = State::Declining;
    const QImage& blank = m_face.blank;
    // Decorations run under the whole line, an embossed text is drawn twice, a scaled face
    // places glyphs between device pixels: none of them is made of separate glyphs.
    if (!m_face.plainText || blank.isNull() || blank.devicePixelRatio() != 1.0 ||
        blank.depth() != 32 || m_face.font.underline() || m_face.font.overline() ||
        m_face.font.strikeOut())
        return;
    m_face.clear &= blank.rect();
    if (m_face.clear.isEmpty() || !BlankIsClear() || !Measure() || !DrawCells()) {
        m_sheet = QImage();
        return;
    }
    m_state = State::Composing;
}

bool CCaptionGlyphs::BlankIsClear() const {
    const QRgb fill = m_face.fill.rgb();
    const QRect& r = m_face.clear;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (Pixel(m_face.blank, x, y) != fill) return false;
        }
    }
    return true;
}

// The advances Qt's layout gives, which a caption may be put together from only where a
// character's advance depends on the next character alone: the pairs laid out in one order
// must advance as in another order, and each line must be as wide as its advances add up to.
bool CCaptionGlyphs::Measure() {
    const QImage* device = &m_face.blank;
    for (int c = 0; c < kCount; ++c) {
        const std::optional<Laid> one = LayOut(QString(QChar(kChars[c])), m_face.font, device);
        if (!one || one->width <= 0) return false;
        m_lastAdvance[c] = one->width;
    }
    const QString forward = EveryPair();
    QString backward(forward.size(), QChar());
    std::reverse_copy(forward.begin(), forward.end(), backward.begin());
    bool first = true;
    for (const QString& probe : {forward, backward}) {
        const std::optional<Laid> laid = LayOut(probe, m_face.font, device);
        if (!laid || laid->x.front() != 0) return false;
        int width = 0;
        for (qsizetype i = 0; i + 1 < probe.size(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            const int advance = laid->x[at + 1] - laid->x[at];
            int& pair = m_pairAdvance[IndexOf(probe[i])][IndexOf(probe[i + 1])];
            if (first) {
                if (advance <= 0) return false;
                pair = advance;
            } else if (pair != advance) {
                return false;
            }
            width += advance;
        }
        if (width + m_lastAdvance[IndexOf(probe.back())] != laid->width) return false;
        first = false;
    }
    return true;
}

// Each character drawn in the middle of each sub-pixel position, by the same drawText as a
// caption's, over the fill; then whether glyphs really take those positions where Glyph()
// says: one drawn at the first and at the last 64th of a position must look as in its middle.
bool CCaptionGlyphs::DrawCells() {
    int widest = *std::max_element(m_lastAdvance.begin(), m_lastAdvance.end());
    for (const auto& row : m_pairAdvance)
        widest = std::max(widest, *std::max_element(row.begin(), row.end()));
    const int advance = (widest + kFixed - 1) / kFixed;
    const int margin = 2 * advance + 2;
    const int cellWidth = 2 * margin + advance;
    const int checked = IndexOf(u'0');
    const int cellCount = kCount * kSubPixels + 2 * kSubPixels;  // the last ones for the check
    const QRect& rect = m_face.rect;
    m_sheet = QImage(cellCount * cellWidth, m_face.blank.height(), m_face.blank.format());
    m_sheet.setDotsPerMeterX(m_face.blank.dotsPerMeterX());
    m_sheet.setDotsPerMeterY(m_face.blank.dotsPerMeterY());
    m_sheet.fill(m_face.fill);
    const auto penAt = [&](int cell) { return cell * cellWidth + margin; };
    {
        QPainter p(&m_sheet);
        p.setFont(m_face.font);
        p.setPen(m_face.pen);
        // The pen position x64 (in 64ths) comes from the rectangle that centres the character
        // there, as a caption's rectangle centres the caption.
        const auto drawAt = [&](int c, int x64) {
            const qreal width = rect.width();
            const qreal alone = static_cast<qreal>(m_lastAdvance[c]) / kFixed;
            const qreal x = static_cast<qreal>(x64) / kFixed;
            p.drawText(QRectF(x - (width - alone) / 2, rect.y(), width, rect.height()),
                       m_face.flags, QString(QChar(kChars[c])));
        };
        constexpr int kStep = kFixed / kSubPixels;
        for (int c = 0; c < kCount; ++c) {
            for (int s = 0; s < kSubPixels; ++s) {
                const int cell = c * kSubPixels + s;
                m_cells[cell].sheetX = penAt(cell);
                drawAt(c, penAt(cell) * kFixed + s * kStep + kStep / 2 - kPlacementShift);
            }
        }
        for (int s = 0; s < kSubPixels; ++s) {
            const int first = penAt(kCount * kSubPixels + 2 * s) * kFixed + s * kStep;
            const int last = penAt(kCount * kSubPixels + 2 * s + 1) * kFixed + (s + 1) * kStep - 1;
            drawAt(checked, first - kPlacementShift);
            drawAt(checked, last - kPlacementShift);
        }
    }
    const QRgb fill = m_face.fill.rgb();
    for (Cell& cell : m_cells) {
        const int from = cell.sheetX - margin;
        int left = cellWidth, right = -1, top = m_sheet.height(), bottom = -1;
        for (int y = 0; y < m_sheet.height(); ++y) {
            for (int x = 0; x < cellWidth; ++x) {
                if (Pixel(m_sheet, from + x, y) == fill) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0) {
            cell.left = cell.right = cell.top = cell.bottom = 0;
            continue;
        }
        // Ink at the cell's edge may go on beyond it.
        if (left == 0 || right == cellWidth - 1) return false;
        cell.left = left - margin;
        cell.right = right + 1 - margin;
        cell.top = top;
        cell.bottom = bottom + 1;
    }
    const auto bytes = static_cast<std::size_t>(cellWidth) * 4;
    for (int s = 0; s < kSubPixels; ++s) {
        const int drawn = penAt(checked * kSubPixels + s) - margin;
        for (int end = 0; end < 2; ++end) {
            const int at = penAt(kCount * kSubPixels + 2 * s + end) - margin;
            for (int y = 0; y < m_sheet.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(m_sheet.constScanLine(y));
                if (std::memcmp(line + drawn, line + at, bytes) != 0) return false;
            }
        }
    }
    return true;
}

int CCaptionGlyphs::Width(const int* index, int length) const {
    int width = 0;
    for (int i = 0; i + 1 < length; ++i) width += m_pairAdvance[index[i]][index[i + 1]];
    return width + m_lastAdvance[index[length - 1]];
}

bool CCaptionGlyphs::Place(const int* index, int length, int pen, const QRect& clear,
                           QImage& out) const {
    int inkEnd = clear.left();
    for (int i = 0; i < length; ++i) {
        const int placed = pen + kPlacementShift;
        const Cell& cell = m_cells[index[i] * kSubPixels + (placed % kFixed) * kSubPixels / kFixed];
        const int x = placed / kFixed;
        if (i + 1 < length) pen += m_pairAdvance[index[i]][index[i + 1]];
        if (cell.right == cell.left) continue;
        // Each glyph's ink gets columns of its own, on the fill: where Qt blends two glyphs
        // into one pixel, copies of them would not give that pixel.
        const int left = x + cell.left;
        if (left < inkEnd || x + cell.right > clear.right() + 1 || cell.top < clear.top() ||
            cell.bottom > clear.bottom() + 1)
            return false;
        inkEnd = x + cell.right;
        const auto bytes = static_cast<std::size_t>(cell.right - cell.left) * sizeof(QRgb);
        const int from = cell.sheetX + cell.left;
        for (int y = cell.top; y < cell.bottom; ++y) {
            std::memcpy(reinterpret_cast<QRgb*>(out.scanLine(y)) + left,
                        reinterpret_cast<const QRgb*>(m_sheet.constScanLine(y)) + from, bytes);
        }
    }
    return true;
}

bool CCaptionGlyphs::Compose(const QString& caption, QImage& out) const {
    if (m_state != State::Composing || caption.isEmpty() || caption.size() > kMaxCaption)
        return false;
    const int length = static_cast<int>(caption.size());
    std::array<int, kMaxCaption> index{};
    for (int i = 0; i < length; ++i) {
        index[i] = IndexOf(caption[i]);
        if (index[i] < 0) return false;
    }
    // The caption's pen starts where drawText centres it, x + (w - width) / 2, which Qt cuts
    // down to 64ths.
    const QRect& rect = m_face.rect;
    const int twice = 2 * kFixed * rect.x() + kFixed * rect.width() - Width(index.data(), length);
    if (twice < 0) return false;
    const QImage& blank = m_face.blank;
    if (out.size() != blank.size() || out.format() != blank.format())
        out = QImage(blank.size(), blank.format());
    out.setDevicePixelRatio(blank.devicePixelRatio());
    std::memcpy(out.bits(), blank.constBits(), static_cast<std::size_t>(blank.sizeInBytes()));
    return Place(index.data(), length, twice / 2, m_face.clear, out);
}
