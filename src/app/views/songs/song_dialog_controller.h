#pragma once
// What the song information and tag-editing dialogs share: the song they were opened
// with (a SongHandle from QML), its picture, and the size rules of their bodies.

#include "songs/song.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSizeF>
#include <QVariant>

namespace vestrel {

// A window whose shortest side is under this counts as small.
inline constexpr qreal kSmallWindowSide = 600;

// The body of the song dialogs in a window of `window` size: 300 wide in a small window
// and 400 otherwise, 70 % of the window height high but at least 350.
QSizeF songDialogSize(QSizeF window);
// The cover beside the first rows: 150 in a small window, 180 otherwise.
qreal songDialogCoverSize(QSizeF window);

class SongDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the song dialogs' controllers")
    Q_PROPERTY(QVariant song READ songVariant WRITE setSongVariant NOTIFY songChanged)
    Q_PROPERTY(QVariant picture READ picture NOTIFY songChanged)

public:
    using QObject::QObject;

    const SongPtr& song() const { return m_song; }
    // Set once, when the dialog is built.
    void setSong(SongPtr song);

    QVariant songVariant() const;
    void setSongVariant(const QVariant& value);
    // A CoverPictureHandle of the song's picture.
    QVariant picture() const;

    Q_INVOKABLE static bool isSmallWindow(qreal width, qreal height);
    Q_INVOKABLE static QSizeF dialogSize(qreal windowWidth, qreal windowHeight);
    Q_INVOKABLE static qreal coverSize(qreal windowWidth, qreal windowHeight);

signals:
    void songChanged();

protected:
    virtual void songSet() {}

private:
    SongPtr m_song;
};

}  // namespace vestrel
