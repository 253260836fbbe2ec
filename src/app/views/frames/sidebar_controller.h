#pragma once
// The rules of the sidebar: its entries in order (the user's group of library pages, the
// most and recently played pages, the playlists page, the favourites and every other
// playlist), their keys, texts and icons, what a tap selects, the reordering of the group
// and of the playlists (both stored at once) and the deletion of a playlist.
//
// The entries are plain lists of maps for QML, rebuilt when the group, the playlists or a
// playlist's songs change (a sidebar holds a handful of rows).

#include "core/value_notifier.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>

namespace vestrel {

class SidebarController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // {key, textKey, icon} per key of the group, in order; a key the sidebar does not know
    // has an empty key and is not drawn.
    Q_PROPERTY(QVariantList groupEntries READ groupEntries NOTIFY groupChanged)
    // The same keys as the adjust-sidebar dialog shows them: a key it does not know reads
    // as the songs page (but keeps its own key).
    Q_PROPERTY(QVariantList dialogEntries READ dialogEntries NOTIFY groupChanged)
    // {key, textKey, icon} of most played, recently played, the playlists page.
    Q_PROPERTY(QVariantList fixedEntries READ fixedEntries CONSTANT)
    // {key, text, textKey, index, picture} of every playlist, favourites first.
    Q_PROPERTY(QVariantList playlistEntries READ playlistEntries NOTIFY playlistsChanged)
    // The key of the start page (no check button on its row in the dialog).
    Q_PROPERTY(QString defaultKey READ defaultKey NOTIFY groupChanged)
    Q_PROPERTY(int beforeTapDelayMs READ beforeTapDelayMs CONSTANT)
    // The sidebar runs a `beforeTap` (the phone drawer closing): a confirmed deletion then
    // waits beforeTapDelay too, as every other row's action does.
    Q_PROPERTY(bool waitsBeforeActing MEMBER m_waitsBeforeActing)

public:
    // A row's action waits this long after `beforeTap` (the drawer closing). Tests shorten it.
    static inline std::chrono::milliseconds beforeTapDelay{250};

    // QML makes it with no services; C++ hands them over.
    explicit SidebarController(QObject* parent = nullptr);
    explicit SidebarController(Services& services, QObject* parent = nullptr);

    // The text-table key and the icon name of a page key; empty for a key without a row.
    static QString textKeyOf(const QString& key);
    static QString iconOf(const QString& key);
    // The keys of the group as the sidebar draws them.
    static QVariantList entriesFor(const QStringList& keys);

    QVariantList groupEntries() const;
    QVariantList dialogEntries() const;
    QVariantList fixedEntries() const;
    QVariantList playlistEntries() const;
    QString defaultKey() const;
    int beforeTapDelayMs() const { return int(beforeTapDelay.count()); }

    // Makes the root of `key` current.
    Q_INVOKABLE void select(const QString& key);
    // Moves the playlist row `from` to `to`, both counted among the playlists after the
    // favourites, and stores the new order. Refused (with the playlists' own message) until
    // the playlists are read.
    Q_INVOKABLE void movePlaylist(int from, int to);
    // The dialog's list: moves the group's key `from` to `to` and stores it.
    Q_INVOKABLE void moveGroupEntry(int from, int to);
    // The dialog's check button: `key` becomes the start page, stored at once.
    Q_INVOKABLE void setDefaultKey(const QString& key);

    // The context menus: "Edit" on a group row (then `editRequested`), "Delete" on the
    // playlist row `index` (1 or more; the favourites row has none).
    Q_INVOKABLE void showGroupMenu();
    Q_INVOKABLE void showPlaylistMenu(int index);
    // The playlists row's add button: asks for a name and creates that playlist.
    Q_INVOKABLE void showCreatePlaylistDialog();
    // Asks to delete the playlist at `index`, then (after beforeDeleteRequested and, in the
    // drawer, beforeTapDelay) drops its page and deletes it.
    QCoro::Task<bool> deletePlaylist(int index);

signals:
    void groupChanged();
    void playlistsChanged();
    // The adjust-sidebar dialog is asked for.
    void editRequested();
    // The deletion of a playlist was confirmed; the drawer closes before it goes on.
    void beforeDeleteRequested();

private:
    void receiveServices() override;
    void watchGroup();
    void watchPlaylists();
    QList<QMetaObject::Connection> m_playlistWatches;
    bool m_waitsBeforeActing = false;
};

// Stores the group and the start page in the current library's sidebar file (when there is
// one).
void saveSidebarItems(const Services& services);

}  // namespace vestrel
