/*
 * Builds the cards of one kind from the collection and rebuilds the whole list when a notifier it
 * follows fires. Filling needs both the kind and the services, which may arrive in either order,
 * so setKind() and receiveServices() each start listen() and refill() once the other is there. Two
 * context objects hold the subscriptions: listen() replaces the one for the kind's notifiers, and
 * each refill replaces the one for single folders and playlists. Tag and cover changes skip the
 * rebuild and patch the affected cards in place.
 */
#include "views/bigpicture/big_cards_model.h"

#include "collections/history.h"
#include "collections/library_loader.h"
#include "library/library.h"
#include "playback/song_handle.h"
#include "settings/setting.h"
#include "shell/l10n.h"
#include "shell/song_options.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"
#include "views/bigpicture/big_picture_labels.h"
#include "views/bigpicture/big_picture_pages.h"

#include <QRandomGenerator>

#include <algorithm>

namespace vestrel {

namespace {

template <typename T>
void shuffleList(QList<T>& list) {
    std::shuffle(list.begin(), list.end(), *QRandomGenerator::global());
}

}  // namespace

BigCardsModel::BigCardsModel(QObject* parent) : QAbstractListModel(parent) { followChanges(); }

BigCardsModel::BigCardsModel(Services& services, QObject* parent)
    : QAbstractListModel(parent), ServicesReceiver(services) {
    followChanges();
    // The kind is still empty here, so this only records that the services are known; a later
    // setKind() does the filling.
    receiveServices();
}

void BigCardsModel::followChanges() {
    connect(&L10n::instance(), &L10n::languageChanged, this, &BigCardsModel::refill);
    connect(&songChangeBus(), &SongChangeBus::songsChanged, this, &BigCardsModel::songsChanged);
}

void BigCardsModel::receiveServices() {
    m_servicesReceived = true;
    if (m_kind.isEmpty())
        return;
    listen();
    refill();
}

void BigCardsModel::songsChanged(const ChangedSongs& changed, SongChanges what) {
    // Other kinds of change do not alter what a card displays.
    if (!(what & (SongChange::tags | SongChange::picture)))
        return;
    for (qsizetype row = 0; row < m_cards.size(); ++row) {
        Card& card = m_cards[row];
        // A song card shows its song; a folder card the cover of its first song.
        const SongPtr shown = card.song                                      ? card.song
                              : card.folder && !card.folder->songs.isEmpty() ? card.folder->songs.constFirst()
                                                                             : nullptr;
        // Artist, album and playlist cards and empty folders have no song to compare, so they are
        // passed over here.
        if (!shown || !(changed.everySong || changed.songs.contains(shown)))
            continue;
        QList<int> roles{PictureRole, HeroTagRole};
        card.picture = shown->picture();
        // The hero tag is made from the picture and the name, so it has to be renewed together
        // with the picture.
        if (card.folder)
            card.heroTag = bigHeroTag(card.picture, card.name);
        // A folder card is named by its path, so new tags leave its texts alone.
        if (card.song && (what & SongChange::tags)) {
            card.name = getTitle(card.song);
            card.subtitle = getArtist(card.song) + QStringLiteral(" - ") + getAlbum(card.song);
            roles << NameRole << SubtitleRole;
        }
        emit dataChanged(index(int(row)), index(int(row)), roles);
    }
}

void BigCardsModel::setKind(const QString& kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    if (m_servicesReceived) {
        listen();
        refill();
    }
    // Sent after the refill, so with services present a handler already finds the new kind's
    // cards.
    emit kindChanged();
}

void BigCardsModel::listen() {
    Services& services = this->services();
    // Replacing the context deletes the old one and with it the previous kind's connections;
    // otherwise a row switched from albums to playlists would still refill on album changes. The
    // refresh callback runs refill(), which does not itself call listen(), unlike the case in
    // listenItems().
    m_listenContext = std::make_unique<QObject>();
    QObject* context = m_listenContext.get();
    const auto refresh = [this] { refill(); };
    if (m_kind == QLatin1String("artists") || m_kind == QLatin1String("albums"))
        services.artistsAlbums().updateNotifier.listen(context, refresh);
    else if (m_kind == QLatin1String("frequently"))
        services.history().frequentlyNotifier.listen(context, refresh);
    else if (m_kind == QLatin1String("recently"))
        services.history().recentlyNotifier.listen(context, refresh);
    else if (m_kind == QLatin1String("playlists"))
        services.playlists().updateNotifier.listen(context, refresh);
    else if (m_kind == QLatin1String("folders") && services.currentLibrary())
        services.library().foldersNotifier.listen(context, refresh);
    // Followed whatever the kind, so the cards are also rebuilt when the loader's state changes.
    LibraryLoader::stateNotifier().listen(context, refresh);
}

void BigCardsModel::refill() {
    // A language change can arrive before the services do, since followChanges() connects in the
    // constructor.
    if (!m_servicesReceived)
        return;
    Services& services = this->services();
    QList<Card> cards;
    if (m_kind == QLatin1String("artists")) {
        // Works on a copy, so shuffling leaves the collection's own order untouched. Every refill
        // draws a new random order.
        QList<ArtistPtr> artists = services.artistsAlbums().artists;
        if (m_followRandomOrder && artistsRandomizeNotifier().value())
            shuffleList(artists);
        for (const ArtistPtr& artist : std::as_const(artists)) {
            Card card;
            card.name = artist->name;
            card.picture = artist->picture();
            card.artist = artist;
            cards.append(card);
        }
    } else if (m_kind == QLatin1String("albums")) {
        QList<AlbumPtr> albums = services.artistsAlbums().albums;
        if (m_followRandomOrder && albumsRandomizeNotifier().value())
            shuffleList(albums);
        for (const AlbumPtr& album : std::as_const(albums)) {
            Card card;
            card.name = album->name;
            card.picture = album->picture();
            card.heroTag = bigHeroTag(card.picture, card.name);
            card.album = album;
            cards.append(card);
        }
    } else if (m_kind == QLatin1String("folders")) {
        // Without a current library the list stays empty and the reset below clears any old folder
        // cards.
        if (services.currentLibrary()) {
            for (const FolderPtr& folder : std::as_const(services.library().folderList)) {
                Card card;
                card.name = folder->path;
                card.picture = firstPictureOf(folder->songs);
                card.heroTag = bigHeroTag(card.picture, card.name);
                card.folder = folder;
                cards.append(card);
            }
        }
    } else if (isSongRow()) {
        // isSongRow() admits two kinds, so whatever is not "frequently" here is "recently".
        const SongList& songs =
            m_kind == QLatin1String("frequently") ? services.history().frequentlyList : services.history().recentlyList;
        for (const SongPtr& song : songs) {
            Card card;
            card.name = getTitle(song);
            card.subtitle = getArtist(song) + QStringLiteral(" - ") + getAlbum(song);
            card.picture = song->picture();
            card.song = song;
            cards.append(card);
        }
    } else if (m_kind == QLatin1String("playlists")) {
        for (const PlaylistPtr& playlist : std::as_const(services.playlists().playlists)) {
            Card card;
            card.name = playlistTitle(*playlist);
            card.picture = playlist->picture();
            card.heroTag = bigHeroTag(card.picture, card.name);
            card.playlist = playlist;
            cards.append(card);
        }
    }
    // Compared before the move below replaces m_cards. The signal waits until the reset has ended,
    // so readers of count get the new number.
    const bool countChanges = cards.size() != m_cards.size();
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
    if (countChanges)
        emit countChanged();
    // Has to follow the swap, because it subscribes to the folders and playlists of the new cards.
    listenItems();
}

void BigCardsModel::listenItems() {
    // A card is rebuilt when its folder or playlist changes. The old connections may be the
    // ones running now, so their context goes once this turn is over.
    if (m_itemContext)
        m_itemContext.release()->deleteLater();
    // The loop below takes a card without a folder to have a playlist, so cards of other kinds
    // must not reach it: their playlist pointer is null.
    if (m_kind != QLatin1String("folders") && m_kind != QLatin1String("playlists"))
        return;
    m_itemContext = std::make_unique<QObject>();
    QObject* context = m_itemContext.get();
    for (const Card& card : std::as_const(m_cards)) {
        Notifier<int>& counter = card.folder ? card.folder->updateNotifier : card.playlist->updateNotifier;
        // A change in one folder or playlist rebuilds all cards, which in turn replaces these
        // connections.
        counter.listen(context, [this] { refill(); });
    }
}

void BigCardsModel::activate(int row, QObject* context) {
    // The row comes from QML and may be out of range after a refill has shortened the list.
    if (row < 0 || row >= m_cards.size())
        return;
    const Card& card = m_cards.at(row);
    // Becomes null by itself if this model is destroyed while the opened page still holds it.
    const QPointer<QObject> opener(this);
    BigPicturePages& pages = BigPicturePages::instance();
    // refill() sets exactly one of these five pointers per card, so the order of the tests does
    // not matter.
    if (card.artist) {
        pages.openArtist(card.artist);
    } else if (card.album) {
        pages.openAlbum(card.album, opener);
    } else if (card.folder) {
        pages.openFolder(card.folder, opener);
    } else if (card.playlist) {
        pages.openPlaylist(card.playlist, opener);
    } else if (card.song) {
        // A home row belongs to no artist or album page, so both jumps are offered;
        // BigDetail::activate() leaves out the one that would lead back to its own page.
        SongOptionsRequest request;
        request.song = card.song;
        request.includeGoToArtist = true;
        request.includeGoToAlbum = true;
        request.useDialog = true;
        showSongOptions(request, ScreenElement(context));
    }
}

// A flat list: a valid parent is itself a card and has no children. The count property reads this
// with the default, invalid parent.
int BigCardsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cards.size()); }

QVariant BigCardsModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1 and so also gets an empty value.
    if (index.row() < 0 || index.row() >= m_cards.size())
        return {};
    const Card& card = m_cards.at(index.row());
    switch (role) {
        case NameRole:
            return card.name;
        case SubtitleRole:
            return card.subtitle;
        case PictureRole:
            // A card without a cover yields an invalid QVariant instead of a handle around a null
            // picture.
            return card.picture ? QVariant::fromValue(CoverPictureHandle(card.picture)) : QVariant();
        case HeroTagRole:
            return card.heroTag;
        default:
            return {};
    }
}

QHash<int, QByteArray> BigCardsModel::roleNames() const {
    return {{NameRole, "name"}, {SubtitleRole, "subtitle"}, {PictureRole, "picture"}, {HeroTagRole, "heroTag"}};
}

}  // namespace vestrel
