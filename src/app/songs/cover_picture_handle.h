#pragma once
// A cover picture record as QML sees it: a small value that list models hand to QML and
// QML hands back to the cover view, so the view works on the record itself.

#include "songs/cover_picture.h"

#include <QObject>
#include <QString>

namespace vestrel {

class CoverPictureHandle {
    Q_GADGET
    Q_PROPERTY(QString key READ key)
    Q_PROPERTY(bool isNull READ isNull)

public:
    CoverPictureHandle() = default;
    explicit CoverPictureHandle(CoverPicturePtr picture) : m_picture(std::move(picture)) {}

    const CoverPicturePtr& picture() const { return m_picture; }
    QString key() const { return m_picture ? m_picture->key : QString(); }
    bool isNull() const { return !m_picture; }

    // Two handles are equal when they name the same record.
    bool operator==(const CoverPictureHandle& other) const { return m_picture == other.m_picture; }

    // The record a QVariant from QML carries: a handle, else none.
    static CoverPicturePtr fromVariant(const QVariant& value) {
        return value.canConvert<CoverPictureHandle>() ? value.value<CoverPictureHandle>().picture() : nullptr;
    }

private:
    CoverPicturePtr m_picture;
};

}  // namespace vestrel
