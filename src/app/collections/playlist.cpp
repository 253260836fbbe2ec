#include "collections/playlist.h"

#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "core/atomic_file.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "core/path_utils.h"
#include "library/library_services.h"
#include "settings/client_factories.h"
#include "songs/song_changes.h"
#include "sources/stream_client.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace vestrel {

namespace {

// How long a message about files that could not be read stays on screen.
constexpr int kProblemMessageMs = 4000;

// The longest file name the file systems here take, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;

void raise(Notifier<int>& notifier) { notifier.setValue(notifier.value() + 1); }

}  // namespace

QThreadPool& playlistWriter() {
    static QThreadPool* const pool = [] {
        auto* writer = new QThreadPool;
        writer->setMaxThreadCount(1);
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, writer, [writer] { writer->waitForDone(); });
        return writer;
    }();
    return *pool;
}

namespace {

QString playlistsFilePath(SourceType source) {
    return getPlaylistConfigPath(source) + QLatin1Char('/') + PlaylistManager::kPlaylistsFileName;
}

// A playlist is not ready (changes are refused) while it loads, syncs or saves; it is
// ready again when that ends, however it ends, unless `stayNotReady` was set.
class NotReadyWhile {
public:
    NotReadyWhile(Playlist& playlist, bool updateBackgroundAfter)
        : m_playlist(playlist), m_updateBackground(updateBackgroundAfter) {
        m_playlist.isReady = false;
        raise(m_playlist.updateNotifier);
    }
    ~NotReadyWhile() {
        m_playlist.isReady = !stayNotReady;
        raise(m_playlist.updateNotifier);
        if (m_updateBackground)
            callService(libraryServices().updateBackground);
    }
    NotReadyWhile(const NotReadyWhile&) = delete;
    NotReadyWhile& operator=(const NotReadyWhile&) = delete;

    bool stayNotReady = false;

private:
    Playlist& m_playlist;
    const bool m_updateBackground;
};

}  // namespace

// ---- Playlist ----

QString Playlist::fileBaseName(const QString& name) {
    const bool plain = name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
                       !name.contains(QChar(0)) && name.toUtf8().size() + 5 <= kMaxFileNameBytes &&  // ".json"
                       name + QStringLiteral(".json") != PlaylistManager::kPlaylistsFileName;        // the index itself
    if (plain)
        return name;
    return QStringLiteral("_vestrel_name_") +
           QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
}

Playlist::Playlist(QString name_, std::optional<QString> id_)
    : name(std::move(name_)),
      id(std::move(id_)),
      songListFile(getPlaylistConfigPath(sourceType()) + QLatin1Char('/') + fileBaseName(name) +
                   QStringLiteral(".json")),
      isFavorite(name == kFavoriteName),
      isNotFavorite(!isFavorite),
      sortFile(getPlaylistConfigPath(sourceType()) + QStringLiteral("/sorts/") + fileBaseName(name) +
               QStringLiteral(".json")),
      source(sourceType()) {
    initFile(songListFile, true);
    initFile(sortFile, false);
    const QJsonValue sortType = readJsonMapFileSync(sortFile).value(QStringLiteral("sortType"));
    if (sortType.isDouble() && sortType.toDouble() == double(sortType.toInteger()))
        sortTypeNotifier.setValue(int(sortType.toInteger()));
    sortTypeNotifier.listen(&sortTypeNotifier, [this] {
        writeJsonFile(sortFile, QJsonObject{{QStringLiteral("sortType"), sortTypeNotifier.value()}});
    });
}

CoverPicturePtr Playlist::picture() const { return songs.isEmpty() ? nullptr : songs.first()->picture(); }

void Playlist::setFavoriteFlag(const SongPtr& song, bool value) const {
    if (isFavorite)
        song->favoriteNotifier().setValue(value);
}

void Playlist::publishMembers(const SongList& records) const {
    publishSongChanges(records, isFavorite ? SongChanges(SongChange::favorite) | SongChange::playlists
                                           : SongChanges(SongChange::playlists));
}

void Playlist::publishEveryMember() const {
    publishEverySongChange(isFavorite ? SongChanges(SongChange::favorite) | SongChange::playlists
                                      : SongChanges(SongChange::playlists));
}

QStringList Playlist::storedIds() const {
    QHash<QString, QStringList> before;
    for (const auto& [id, next] : m_unresolvedIds) {
        if (!next.isEmpty())
            before[next].append(id);
    }
    QStringList ids;
    ids.reserve(songs.size() + m_unresolvedIds.size());
    QSet<QString> placed;
    for (const SongPtr& song : songs) {
        if (!placed.contains(song->id)) {
            placed.insert(song->id);
            ids.append(before.value(song->id));
        }
        ids.append(song->id);
    }
    // Those whose song left the list go last, in their order.
    for (const auto& [id, next] : m_unresolvedIds) {
        if (!placed.contains(next))
            ids.append(id);
    }
    return ids;
}

QCoro::Task<bool> Playlist::writeSongIds() const {
    if (m_fileUnreadable) {
        logger().output(QStringLiteral("Not saving ") + songListFile + QStringLiteral(": it could not be read"));
        co_return false;
    }
    // The list is taken now; encoding and the atomic write (with its flush to the disk)
    // run on the writer thread.
    const QString file = songListFile;
    QFuture<std::optional<QString>> written =
        QtConcurrent::run(&playlistWriter(), [file, ids = storedIds()]() -> std::optional<QString> {
            QString error;
            const QByteArray json = QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact);
            if (writeFileAtomically(file, json, &error))
                return std::nullopt;
            return error;
        });
    const std::optional<QString> error = co_await written;
    if (!error)
        co_return true;
    logger().output(QStringLiteral("Cannot write ") + file + QStringLiteral(": ") + *error);
    co_return false;
}

void Playlist::forgetUnresolved(const SongList& records) {
    if (m_unresolvedIds.isEmpty())
        return;
    QSet<QString> ids;
    for (const SongPtr& song : records)
        ids.insert(song->id);
    m_unresolvedIds.removeIf([&](const auto& entry) { return ids.contains(entry.first); });
}

QCoro::Task<> Playlist::add(SongList records) {
    if (!isReady) {
        showCenterMessage(getAppLocalizations().canNotModifyItsUpdating());
        co_return;
    }
    forgetUnresolved(records);  // a record for an id the library did not hold
    for (const SongPtr& song : records) {
        if (songs.contains(song))
            continue;
        songs.prepend(song);
        setFavoriteFlag(song, true);
    }
    publishMembers(records);
    co_await update();
}

QCoro::Task<> Playlist::remove(SongList records) {
    if (!isReady) {
        showCenterMessage(getAppLocalizations().canNotModifyItsUpdating());
        co_return;
    }
    forgetUnresolved(records);
    for (const SongPtr& song : records) {
        songs.removeOne(song);
        setFavoriteFlag(song, false);
    }
    publishMembers(records);
    co_await update();
}

QCoro::Task<> Playlist::update() {
    if (!isReady) {
        showCenterMessage(getAppLocalizations().canNotModifyItsUpdating());
        co_return;
    }
    const auto self = weak_from_this().lock();
    co_await save();
    co_await applyQueuedToggles();
}

void Playlist::queueToggle(const SongPtr& song) { m_queuedToggles.append(song); }

QCoro::Task<> Playlist::applyQueuedToggles() {
    if (m_queuedToggles.isEmpty() || !isReady)
        co_return;
    // A song toggled twice during the save ends where it was.
    const SongList queued = std::exchange(m_queuedToggles, {});
    SongList toggled;
    for (const SongPtr& song : queued) {
        if (toggled.contains(song))
            toggled.removeOne(song);
        else
            toggled.append(song);
    }
    if (toggled.isEmpty())
        co_return;
    forgetUnresolved(toggled);
    for (const SongPtr& song : std::as_const(toggled)) {
        const bool member = songs.contains(song);
        if (member)
            songs.removeOne(song);
        else
            songs.prepend(song);
        setFavoriteFlag(song, !member);
    }
    publishMembers(toggled);
    co_await update();
}

QCoro::Task<> Playlist::save() {
    const auto self = weak_from_this().lock();
    if (!isStreamSourceType(source)) {
        // Only the file: its write is queued with the list as it is now, behind the writes
        // asked for before. The playlist stays ready; a change made meanwhile queues its
        // own write after this one.
        raise(updateNotifier);
        playlistManager().raiseUpdate();
        callService(libraryServices().updateBackground);
        co_await writeSongIds();
        co_return;
    }
    const NotReadyWhile notReady(*this, false);
    m_saving = true;
    const auto saved = qScopeGuard([this] { m_saving = false; });
    playlistManager().raiseUpdate();
    callService(libraryServices().updateBackground);

    co_await writeSongIds();
    bool accepted = false;
    if (const auto client = streamClient()) {
        // Named, not a temporary: GCC 12 destroys temporaries of an awaited call twice.
        // The ids this library does not hold go too, or the server would lose them.
        const QStringList ids = storedIds();
        if (isFavorite)
            accepted = co_await client->updateStarredSongs(ids);
        else if (id)
            accepted = co_await client->updatePlaylistSongs(*id, ids);
    }
    if (!accepted)
        showCenterMessage(getAppLocalizations().updatePlaylistFailed());
}

QCoro::Task<> Playlist::loadFromFile(const SongMap& songMap) {
    // The writes asked for before end first: a list read now holds every change made.
    co_await QtConcurrent::run(&playlistWriter(), [] {});
    const std::optional<QJsonArray> ids = co_await readJsonListFileIfReadable(songListFile);
    songs.clear();
    m_unresolvedIds.clear();
    m_fileUnreadable = !ids;
    QStringList unknown;  // since the last known song
    for (const QJsonValue& value : ids.value_or(QJsonArray())) {
        if (!value.isString())
            continue;
        const SongPtr song = songMap.value(value.toString());
        if (!song) {
            unknown.append(value.toString());
            continue;
        }
        for (const QString& id : std::as_const(unknown))
            m_unresolvedIds.append({id, song->id});
        unknown.clear();
        songs.append(song);
        setFavoriteFlag(song, true);
    }
    for (const QString& id : std::as_const(unknown))
        m_unresolvedIds.append({id, QString()});
    // Read as a whole: the lists redraw their stars once, not once per song.
    publishEveryMember();
}

QCoro::Task<> Playlist::load(const SongMap& songMap) {
    const auto self = weak_from_this().lock();
    NotReadyWhile notReady(*this, true);
    co_await loadFromFile(songMap);
    notReady.stayNotReady = m_fileUnreadable;
}

QCoro::Task<> Playlist::sync(const SongMap& songMap) {
    const auto self = weak_from_this().lock();
    songs.clear();
    NotReadyWhile notReady(*this, true);
    if (!isStreamSourceType(source)) {
        // Ids the library did not find stay in the file: their drive or server may be
        // back at the next sync. Only the user removes songs from a playlist.
        co_await loadFromFile(songMap);
        notReady.stayNotReady = m_fileUnreadable;
        co_return;
    }
    std::optional<SongList> fetched;
    if (const auto client = streamClient()) {
        if (isFavorite)
            fetched = co_await client->getStarredSongs();
        else if (id)
            fetched = co_await client->getPlaylistSongs(*id);
    }
    if (!fetched) {
        // Keep what was there: an empty list here would reach the server with the next
        // change and wipe the server's playlist.
        logger().output(QStringLiteral("Sync playlist failed, keeping the local list: ") + name);
        co_await loadFromFile(songMap);
        notReady.stayNotReady = m_fileUnreadable;
        co_return;
    }
    // The server's list, repeats included, is the whole content now.
    m_unresolvedIds.clear();
    m_fileUnreadable = false;
    for (const SongPtr& song : std::as_const(*fetched)) {
        if (!song)
            continue;
        songs.append(song);
        setFavoriteFlag(song, true);
    }
    co_await writeSongIds();
    publishEveryMember();
}

// ---- PlaylistManager ----

PlaylistManager::PlaylistManager() {
    addPlaylist(std::make_shared<Playlist>(Playlist::kFavoriteName));
    holdAfterFailedLoad();  // nothing is read before the first load or sync
}

void PlaylistManager::addPlaylist(const PlaylistPtr& playlist) {
    playlists.append(playlist);
    playlistMap.insert(playlist->name, playlist);
}

void PlaylistManager::update() {
    if (!isReady) {
        showCenterMessage(getAppLocalizations().canNotModifyItsUpdating());
        return;
    }
    savePlaylists();
}

void PlaylistManager::savePlaylists() {
    const SourceType source = favorite()->source;
    m_playlistsFile = playlistsFilePath(source);
    if (m_fileUnreadable) {
        logger().output(QStringLiteral("Not saving ") + m_playlistsFile + QStringLiteral(": it could not be read"));
        raiseUpdate();
        return;
    }
    QJsonArray entries;
    for (qsizetype i = 1; i < playlists.size(); ++i) {
        const Playlist& playlist = *playlists[i];
        if (isStreamSourceType(source)) {
            // Keys in this order: "id", then "name".
            entries.append(QJsonObject{
                {QStringLiteral("id"), playlist.id ? QJsonValue(*playlist.id) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("name"), playlist.name}});
        } else {
            entries.append(playlist.name);
        }
    }
    writeJsonFile(m_playlistsFile, entries);
    raiseUpdate();
}

QCoro::Task<> PlaylistManager::createPlaylist(QString name) {
    if (!isReady) {
        showCenterMessage(getAppLocalizations().canNotModifyItsUpdating());
        co_return;
    }
    if (playlistMap.contains(name)) {
        showCenterMessage(getAppLocalizations().playlistExists());
        co_return;
    }
    auto playlist = std::make_shared<Playlist>(name);
    if (isStreamSourceType(playlist->source)) {
        std::optional<QString> id;
        if (const auto client = streamClient())
            id = co_await client->createPlaylist(name);
        if (!id) {
            showCenterMessage(getAppLocalizations().createPlaylistFailed());
            co_return;
        }
        playlist->id = id;
        if (playlistMap.contains(name)) {  // created twice while the server answered
            showCenterMessage(getAppLocalizations().playlistExists());
            co_return;
        }
    }
    addPlaylist(playlist);
    update();
}

QCoro::Task<> PlaylistManager::deletePlaylist(PlaylistPtr playlist) {
    if (!isReady) {
        showCenterMessage(getAppLocalizations().canNotModifyItsUpdating());
        co_return;
    }
    if (!playlist || playlist->isFavorite || !playlists.contains(playlist))
        co_return;
    if (playlist->id) {
        if (const auto client = streamClient()) {
            // The server first: a refused delete leaves the playlist and its files as they were.
            if (!co_await client->deletePlaylist(*playlist->id)) {
                showCenterMessage(getAppLocalizations().deletePlaylistFailed());
                co_return;
            }
        }
    }
    QFile::remove(playlist->songListFile);
    QFile::remove(playlist->sortFile);
    playlists.removeOne(playlist);
    if (playlistMap.value(playlist->name) == playlist)
        playlistMap.remove(playlist->name);
    update();
}

void PlaylistManager::reset() {
    playlists.clear();
    playlistMap.clear();
    addPlaylist(std::make_shared<Playlist>(Playlist::kFavoriteName));
    m_fileUnreadable = false;
    // Empty until the load or sync after it has read the files: a change now would write
    // this empty list over them.
    holdAfterFailedLoad();
}

QStringList PlaylistManager::namesOfPlaylistFiles(SourceType source) {
    const QDir dir(getPlaylistConfigPath(source));
    QStringList names;
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        if (file == kPlaylistsFileName)
            continue;
        const QString name = file.chopped(5);  // ".json"
        if (name != Playlist::kFavoriteName)
            names.append(name);
    }
    return names;
}

QCoro::Task<> PlaylistManager::addPlaylistsFromFile() {
    const SourceType source = favorite()->source;
    m_playlistsFile = playlistsFilePath(source);
    initFile(m_playlistsFile, true);
    JsonListRead read = readJsonListFileChecked(m_playlistsFile);
    m_fileUnreadable = read.state == JsonListRead::State::unreadable;
    if (read.state == JsonListRead::State::damaged) {
        // Every playlist keeps a file of its own: the list of them is rebuilt from those
        // (the damaged one was kept aside), so none vanishes and none is overwritten by a
        // new playlist of the same name.
        const QStringList names = namesOfPlaylistFiles(source);
        for (const QString& name : names) {
            read.list.append(isStreamSourceType(source)
                                 ? QJsonValue(QJsonObject{{QStringLiteral("id"), QJsonValue(QJsonValue::Null)},
                                                          {QStringLiteral("name"), name}})
                                 : QJsonValue(name));
        }
        logger().output(QStringLiteral("The playlist list was rebuilt from %1 playlist files").arg(names.size()));
        m_rebuiltIndex = true;
    }
    for (const QJsonValue& entry : std::as_const(read.list)) {
        QString name;
        std::optional<QString> id;
        if (isStreamSourceType(source)) {
            const QJsonObject object = entry.toObject();
            if (!object.value(QStringLiteral("name")).isString())
                continue;
            name = object.value(QStringLiteral("name")).toString();
            if (object.value(QStringLiteral("id")).isString())
                id = object.value(QStringLiteral("id")).toString();
        } else {
            if (!entry.isString())
                continue;
            name = entry.toString();
        }
        // One playlist per name: a repeated name (or "Favorite" left in an old file) would
        // leave the list and the map holding different objects.
        if (playlistMap.contains(name))
            continue;
        addPlaylist(std::make_shared<Playlist>(name, id));
    }
    if (m_rebuiltIndex)
        savePlaylists();
    co_return;
}

void PlaylistManager::tellWhatWentWrong() {
    const AppLocalizations& texts = getAppLocalizations();
    bool unreadable = m_fileUnreadable;
    for (const PlaylistPtr& playlist : std::as_const(playlists))
        unreadable = unreadable || playlist->isUnreadable();
    if (unreadable)
        showCenterMessage(texts.playlistsCouldNotBeRead(), kProblemMessageMs);
    else if (std::exchange(m_rebuiltIndex, false))
        showCenterMessage(texts.playlistListRebuilt(), kProblemMessageMs);
}

QCoro::Task<> PlaylistManager::prepareForSync() {
    const SourceType source = favorite()->source;
    if (isStreamSourceType(source)) {
        const auto client = streamClient();
        std::optional<QList<ServerPlaylist>> serverPlaylists;
        if (client)
            serverPlaylists = co_await client->getPlaylists();
        if (serverPlaylists) {
            m_playlistsFile = playlistsFilePath(source);
            m_fileUnreadable = false;  // the server's list replaces whatever the file held
            for (const ServerPlaylist& server : std::as_const(*serverPlaylists)) {
                if (server.name == kHiddenQueueName) {
                    // Started without waiting; the answer does not matter.
                    [](std::shared_ptr<StreamClient> c, QString id) -> QCoro::Task<> {
                        co_await c->deletePlaylist(id);
                    }(client, server.id);
                    continue;
                }
                if (!playlistMap.contains(server.name))
                    addPlaylist(std::make_shared<Playlist>(server.name, server.id));
                playlistMap.value(server.name)->id = server.id;
            }
            savePlaylists();
            co_return;
        }
        // The fetch failed: keep the local list and its file as they were.
        logger().output(QStringLiteral("Sync playlists failed, keeping the local list"));
    }
    co_await addPlaylistsFromFile();
    raiseUpdate();
}

// Each playlist is ready once its own list is read; the list of playlists once all are.
QCoro::Task<> PlaylistManager::load(const SongMap& songMap) {
    co_await addPlaylistsFromFile();
    holdAfterFailedLoad();  // the playlists just built are empty until their own load
    const QList<PlaylistPtr> all = playlists;
    for (const PlaylistPtr& playlist : all)
        co_await playlist->load(songMap);
    isReady = !m_fileUnreadable;
    raiseUpdate();
    tellWhatWentWrong();
}

QCoro::Task<> PlaylistManager::sync(const SongMap& songMap) {
    co_await prepareForSync();
    holdAfterFailedLoad();
    const QList<PlaylistPtr> all = playlists;
    for (const PlaylistPtr& playlist : all)
        co_await playlist->sync(songMap);
    isReady = !m_fileUnreadable;
    raiseUpdate();
    tellWhatWentWrong();
}

void PlaylistManager::holdAfterFailedLoad() {
    isReady = false;
    for (const PlaylistPtr& playlist : std::as_const(playlists)) {
        playlist->isReady = false;
        raise(playlist->updateNotifier);
    }
    raiseUpdate();
}

PlaylistManager& playlistManager() {
    static auto* manager = new PlaylistManager();
    return *manager;
}

void toggleFavoriteState(const SongPtr& song) {
    const PlaylistPtr favorite = playlistManager().favorite();
    if (!favorite->isReady) {
        // While the favourites are being saved the toggle waits for the save; while they
        // load it is refused, as every other change is.
        if (favorite->isSaving())
            favorite->queueToggle(song);
        else
            showCenterMessage(getAppLocalizations().canNotModifyItsUpdating());
        return;
    }
    if (song->favoriteNotifier().value())
        favorite->remove({song});
    else
        favorite->add({song});
}

}  // namespace vestrel
