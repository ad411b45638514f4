// The faces of live captions on one face of a button (its size, scale, state and font), kept for
// reuse, and the glyphs new ones are put together from. Laying a caption out costs several times
// what putting its face does, and a pointer passing over flat colours meets the same few
// captions again and again. A copy keeps the glyphs and the faces; each copy goes on by itself.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <cstddef>

#include "controls/CaptionGlyphs.h"

class CCaptionFaces {
public:
    // Forgets every face and the glyphs; faces from now on are of `device` pixels at `ratio`.
    void Reset(QSize device, qreal ratio);
    bool IsPrepared() const { return m_glyphs.IsPrepared(); }
    void Prepare(CCaptionGlyphs::Face face) { m_glyphs.Prepare(std::move(face)); }

    const QImage* Find(const QString& caption) const;
    // A face for caption: the oldest face makes way. Its pixels are the caller's to draw.
    QImage& Take(const QString& caption);
    // The face of caption, kept or put together from the glyphs; none where Qt must draw it.
    const QImage* Composed(const QString& caption);
    // Puts caption together from the glyphs into a face of Take's.
    bool Compose(const QString& caption, QImage& face) const;

private:
    struct CachedFace {
        QString caption;
        QImage face;
    };

    std::array<CachedFace, 16> m_faces;
    std::size_t m_next = 0;
    QSize m_device;
    qreal m_ratio = 1;
    CCaptionGlyphs m_glyphs;
};
