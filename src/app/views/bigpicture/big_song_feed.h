#pragma once
// The songs of the big-picture Songs, Most Played and Recently Played panels, fetched a
// page at a time from a streaming server where the library is empty.

#include "songs/song.h"
#include "views/bigpicture/big_song_rows_model.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace vestrel {

class Library;

// Adds songs a server page returned to the library: a record the library's id map already
// holds stays that record, and a song already listed is not listed twice. The songs
// actually appended, in order.
SongList addPagedSongs(Library& library, const SongList& songs);

// The songs of the Songs, Most Played or Recently Played panel ("songs", "frequently",
// "recently"). The Songs panel of a streaming source (not Feiniu) with an empty library
// fetches the server's songs a page at a time as the list nears its end.
class BigSongFeed : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(vestrel::BigSongRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Most Played shows play counts, except on Emby.
    Q_PROPERTY(bool showsPlayCount READ showsPlayCount NOTIFY kindChanged)

public:
    static constexpr int kPageSize = 100;
    // How near the end of the list (in pixels) the next page is asked for.
    static constexpr double kNearEnd = 200;

    // QML makes it with no services; C++ hands them over.
    explicit BigSongFeed(QObject* parent = nullptr);
    explicit BigSongFeed(Services& services, QObject* parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    BigSongRowsModel* rows();
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool endReached() const { return m_endReached; }
    bool showsPlayCount() const;

    // The first fetch, after the panel's first frame.
    Q_INVOKABLE void start();
    // The list moved: `position` and `maxExtent` are its content offset and largest offset.
    Q_INVOKABLE void scrolled(double position, double maxExtent);
    Q_INVOKABLE void activate(int row, QObject* context);
    Q_INVOKABLE void showOptions(QObject* context);

signals:
    void kindChanged();
    void loadingChanged();

private:
    void receiveServices() override;
    void reload();
    bool pagingSource() const;
    static QCoro::Task<> fetchFirst(QPointer<BigSongFeed> feed);
    static QCoro::Task<> fetchMore(QPointer<BigSongFeed> feed);
    void setLoading(bool loading);

    QString m_kind;
    // Made with the services (their engine marks the playing row).
    BigSongRowsModel* m_rows = nullptr;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_endReached = false;
    std::unique_ptr<QObject> m_listenContext;
};

}  // namespace vestrel
