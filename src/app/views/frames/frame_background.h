#pragma once
// What the frames draw behind their pages: in the vivid main theme the picture of the page
// background and its colour (the veil over the blur), redrawn when the layers manager has
// recomputed the background.

#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QColor>
#include <QObject>
#include <QVariant>

namespace vestrel {

class FrameBackground : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool vivid READ vivid NOTIFY changed)
    // A CoverPictureHandle, or undefined without a background picture.
    Q_PROPERTY(QVariant picture READ picture NOTIFY changed)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
    // The picture's colour (grey without one).
    Q_PROPERTY(QColor color READ color NOTIFY changed)

public:
    // QML makes it with no services; C++ hands them over.
    explicit FrameBackground(QObject* parent = nullptr);
    explicit FrameBackground(Services& services, QObject* parent = nullptr);

    bool vivid() const;
    QVariant picture() const;
    bool hasPicture() const;
    QColor color() const;

signals:
    void changed();

private:
    void receiveServices() override;
};

}  // namespace vestrel
