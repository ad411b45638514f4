#include "controls/CaptionFaces.h"

void CCaptionFaces::Reset(QSize device, qreal ratio) {
    for (CachedFace& cached : m_faces) cached.caption = QString();
    m_glyphs.Reset();
    m_device = device;
    m_ratio = ratio;
}

const QImage* CCaptionFaces::Find(const QString& caption) const {
    for (const CachedFace& cached : m_faces) {
        if (!cached.caption.isNull() && cached.caption == caption) return &cached.face;
    }
    return nullptr;
}

QImage& CCaptionFaces::Take(const QString& caption) {
    CachedFace& slot = m_faces[m_next];
    m_next = (m_next + 1) % m_faces.size();
    if (slot.face.size() != m_device) slot.face = QImage(m_device, QImage::Format_RGB32);
    slot.face.setDevicePixelRatio(m_ratio);
    slot.caption = caption;
    return slot.face;
}

const QImage* CCaptionFaces::Composed(const QString& caption) {
    if (const QImage* kept = Find(caption)) return kept;
    if (!m_glyphs.Composes()) return nullptr;
    QImage& face = Take(caption);
    if (Compose(caption, face)) return &face;
    // The slot Take handed out is the one before m_next.
    m_faces[(m_next + m_faces.size() - 1) % m_faces.size()].caption = QString();
    return nullptr;
}

bool CCaptionFaces::Compose(const QString& caption, QImage& face) const {
    return m_glyphs.Compose(caption, face);
}
