#pragma once
// The two playlist dialogs: add songs to a playlist (or create one first), and create an
// empty playlist by name.

#include "core/services.h"
#include "songs/song.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

// Shows the add-to-playlist dialog for `songs` (in the order they are to be added);
// completes when it has closed.
QCoro::Task<> showAddPlaylistDialog(SongList songs);
// Asks for a name and creates the playlist among those of `services`: true when a name was
// given and creation was tried (also when the manager refused the name), false while the
// library is busy or without a name.
QCoro::Task<bool> showCreatePlaylistDialog(Services& services);

inline const QUrl kAddPlaylistContent{QStringLiteral("qrc:/qt/qml/Vestrel/qml/songs/AddToPlaylistPanel.qml")};

// What the add-to-playlist panel draws and does, as the QML singleton `PlaylistDialogs`
// (one per QML engine, over the engine's services).
class PlaylistDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PlaylistDialogs(Services& services, QObject* parent = nullptr) : QObject(parent), m_services(services) {}
    static PlaylistDialogs* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    static inline const QString kPlaylistGoneMessage = QStringLiteral("Playlist not found");

    // {text, picture, playlist} of every playlist in the manager's order, the favourites
    // first; `playlist` names the playlist itself, not its place in the list.
    Q_INVOKABLE QVariantList playlistEntries() const;
    // Starts adding the songs (SongHandle values) to the entry's `playlist` and confirms it
    // with a centred message (a playlist still saving refuses with its own). A playlist
    // deleted since the entries were made adds nothing and says so; false then.
    Q_INVOKABLE bool addTo(const QVariant& playlist, const QVariantList& songs) const;
    // The create-playlist dialog; the task's value is true when creation was tried.
    Q_INVOKABLE QCoro::QmlTask createPlaylist() const;
    // 300 in a small window (shortest side under 600), else 400; 70 % of the height, at least 350.
    Q_INVOKABLE static double panelWidth(double windowWidth, double windowHeight);
    Q_INVOKABLE static double panelHeight(double windowHeight);

private:
    Services& m_services;
};

}  // namespace vestrel
