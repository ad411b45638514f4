// Captions put together from glyphs that Qt drew once each, for a face whose caption changes at
// every pointer move: laying out a new caption costs far more than copying a few small images.
// A composed face is the one QPainter::drawText paints, pixel for pixel; wherever that can't be
// promised for the font, the face or one caption, Compose declines and Qt draws it.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <string_view>

class CCaptionGlyphs {
public:
    // The characters composed: those of the colour texts the picker shows ("#RRGGBB").
    static constexpr std::u16string_view kChars = u"#0123456789ABCDEF";

    // A face as Qt paints it with a caption: blank, then
    //   setFont(font); setPen(pen); drawText(rect, flags, caption).
    struct Face {
        QImage blank;  // the face without its text
        QRect rect;
        QRect clear;  // where blank shows the fill alone; composed glyphs stay inside it
        int flags = 0;
        QFont font;
        QColor fill;
        QColor pen;
        bool plainText = true;  // false when the text is drawn otherwise (embossed)
    };

    // Forgets the face and its glyphs.
    void Reset();
    bool IsPrepared() const { return m_state != State::Unprepared; }
    // Checks whether captions on face can be composed exactly and, if so, draws the glyphs.
    void Prepare(Face face);
    // Whether the face prepared composes captions at all.
    bool Composes() const { return m_state == State::Composing; }

    // Puts the face with caption into out; false when it must be drawn by Qt instead: a
    // character outside kChars, a caption too long for the face, glyphs whose ink would meet.
    // out's pixels are then undefined.
    bool Compose(const QString& caption, QImage& out) const;

private:
    enum class State { Unprepared, Composing, Declining };
    static constexpr int kCount = static_cast<int>(kChars.size());
    // Qt draws a glyph at one of four positions between two pixels: a pen position p, in
    // 64ths, draws at (p + kPlacementShift) / 16 quarters of a pixel, rounded down.
    static constexpr int kSubPixels = 4;
    static constexpr int kPlacementShift = 1;
    static constexpr int kMaxCaption = 32;

    // What one character looks like drawn at one sub-pixel position: its ink, a box of the
    // sheet, relative to the pixel its pen position falls into.
    struct Cell {
        int sheetX = 0;  // where in the sheet the pen's pixel is
        int left = 0;    // the ink's columns, from the pen's pixel
        int right = 0;
        int top = 0;  // the ink's rows, the face's own
        int bottom = 0;
    };

    bool Measure();
    bool DrawCells();
    bool BlankIsClear() const;
    int Width(const int* index, int length) const;
    // Puts the glyphs of the characters index[0..length) onto out, the first pen position at
    // pen (in 64ths); false where their ink would leave clear or meet.
    bool Place(const int* index, int length, int pen, const QRect& clear, QImage& out) const;
    static int IndexOf(QChar c);

    State m_state = State::Unprepared;
    Face m_face;
    QImage m_sheet;  // every cell, drawn over the fill
    std::array<Cell, static_cast<std::size_t>(kCount) * kSubPixels> m_cells{};
    // Advances in 64ths of a pixel, as Qt's layout gives them: a character's before each other
    // character (so kerned pairs keep their own), and a last character's.
    std::array<std::array<int, kCount>, kCount> m_pairAdvance{};
    std::array<int, kCount> m_lastAdvance{};
};
