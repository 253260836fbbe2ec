#pragma once
// A cover picture record as QML sees it: a small value that list models hand to QML and
// QML hands back to the cover view, so the view works on the record itself.

#include "songs/my_picture.h"

#include <QObject>
#include <QString>

namespace vestrel {

class PictureHandle {
    Q_GADGET
    Q_PROPERTY(QString key READ key)
    Q_PROPERTY(bool isNull READ isNull)

public:
    PictureHandle() = default;
    explicit PictureHandle(PicturePtr picture) : m_picture(std::move(picture)) {}

    const PicturePtr& picture() const { return m_picture; }
    QString key() const { return m_picture ? m_picture->key : QString(); }
    bool isNull() const { return !m_picture; }

    // Two handles are equal when they name the same record.
    bool operator==(const PictureHandle& other) const { return m_picture == other.m_picture; }

    // The record a QVariant from QML carries: a handle, else none.
    static PicturePtr fromVariant(const QVariant& value) {
        return value.canConvert<PictureHandle>() ? value.value<PictureHandle>().picture() : nullptr;
    }

private:
    PicturePtr m_picture;
};

}  // namespace vestrel
