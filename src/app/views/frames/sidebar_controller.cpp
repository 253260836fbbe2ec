/*
 * Builds the sidebar's entries for QML and carries out what the user does with them. The group's
 * order and the default key live in global notifiers and the playlists in their manager; the
 * controller holds no copy, and changes there come back as groupChanged or playlistsChanged.
 * Playlist 0 is the favourites, which can be neither moved nor deleted here. Changes to the group
 * or the default key are also saved through the current library.
 */
#include "views/frames/sidebar_controller.h"

#include "views/songs/playlist_dialogs.h"

#include "collections/playlist.h"
#include "library/library.h"
#include "shell/dialogs.h"
#include "shell/icon_glyph.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "shell/native_menu.h"
#include "songs/cover_picture_handle.h"
#include "views/view_dialogs.h"

#include <QCoroTimer>
#include <QPointer>

namespace vestrel {

namespace {

// A page's key and its text key can differ: "frequently" shows the text "mostPlayed".
struct PageRow {
    const char* key;
    const char* textKey;
    // A Material icon name (the icon font draws it from its name).
    const char* icon;
};

constexpr PageRow kPageRows[] = {
    {"artists", "artists", "person"},          {"albums", "albums", "album"},
    {"folders", "folders", "folder"},          {"home", "home", "home"},
    {"songs", "songs", "music_note"},          {"frequently", "mostPlayed", "trending_up"},
    {"recently", "recentlyPlayed", "history"}, {"playlists", "playlists", "queue_music"},
    {"settings", "settings", "settings"},
};
// The keys a user may place in the group.
const QStringList kGroupKeys = {QStringLiteral("artists"), QStringLiteral("albums"), QStringLiteral("folders"),
                                QStringLiteral("home"), QStringLiteral("songs")};

const PageRow* rowOf(const QString& key) {
    for (const PageRow& row : kPageRows)
        if (key == QLatin1String(row.key))
            return &row;
    return nullptr;
}

// An unknown key gives the same three fields, all empty, so QML can read an entry without testing
// for missing ones.
QVariantMap entryOf(const QString& key) {
    const PageRow* row = rowOf(key);
    if (!row)
        return {{QStringLiteral("key"), QString()},
                {QStringLiteral("textKey"), QString()},
                {QStringLiteral("icon"), QString()}};
    return {{QStringLiteral("key"), key},
            {QStringLiteral("textKey"), QString::fromLatin1(row->textKey)},
            {QStringLiteral("icon"), QString::fromLatin1(row->icon)}};
}

// The underscore keeps playlists apart from pages: one named "songs" gets the key "_songs", and no
// page key starts that way.
QString pinnedKey(const PlaylistPtr& playlist) { return QStringLiteral("_") + playlist->name; }

}  // namespace

// Without a current library nothing is written, and the change stays in the notifiers only.
void saveSidebarItems(const Services& services) {
    if (auto library = services.currentLibrary())
        library->saveSidebarItem();
}

SidebarController::SidebarController(QObject* parent) : QObject(parent) { watchGroup(); }

SidebarController::SidebarController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    watchGroup();
    receiveServices();
}

void SidebarController::watchGroup() {
    connect(&sidebarItemsNotifier(), &ValueNotifier::changed, this, &SidebarController::groupChanged);
    connect(&sidebarDefaultItemNotifier(), &ValueNotifier::changed, this, &SidebarController::groupChanged);
}

void SidebarController::receiveServices() {
    connect(&services().playlists().updateNotifier, &ValueNotifier::changed, this, [this] {
        // The watches are renewed before the signal, so that playlists just added are already
        // followed when QML reads the entries again.
        watchPlaylists();
        emit playlistsChanged();
    });
    watchPlaylists();
}

void SidebarController::watchPlaylists() {
    // Without this, a playlist that stays in the list would gain one more connection at every
    // change and emit playlistsChanged several times over.
    for (const QMetaObject::Connection& watch : m_playlistWatches)
        disconnect(watch);
    m_playlistWatches.clear();
    // A playlist's first song (its cover) changes with its songs.
    for (const PlaylistPtr& playlist : services().playlists().playlists)
        m_playlistWatches.append(
            connect(&playlist->updateNotifier, &ValueNotifier::changed, this, &SidebarController::playlistsChanged));
}

QString SidebarController::textKeyOf(const QString& key) {
    const PageRow* row = rowOf(key);
    return row ? QString::fromLatin1(row->textKey) : QString();
}

QString SidebarController::iconOf(const QString& key) {
    const PageRow* row = rowOf(key);
    return row ? QString::fromLatin1(row->icon) : QString();
}

QVariantList SidebarController::entriesFor(const QStringList& keys) {
    QVariantList entries;
    // Keys outside the group give a blank entry instead of being skipped, so entry positions stay
    // those of the stored list, which moveGroupEntry takes.
    for (const QString& key : keys)
        entries.append(kGroupKeys.contains(key) ? entryOf(key) : entryOf(QString()));
    return entries;
}

QVariantList SidebarController::groupEntries() const { return entriesFor(sidebarItemsNotifier().value()); }

QVariantList SidebarController::dialogEntries() const {
    QVariantList entries;
    for (const QString& key : sidebarItemsNotifier().value()) {
        // A key outside the group borrows the text and icon of "songs" but keeps its own key, so
        // no row of the dialog is blank.
        QVariantMap entry = entryOf(kGroupKeys.contains(key) ? key : QStringLiteral("songs"));
        entry.insert(QStringLiteral("key"), key);
        entries.append(entry);
    }
    return entries;
}

QVariantList SidebarController::fixedEntries() const {
    // These keys are not group keys, so entriesFor would turn them into blanks; they are looked up
    // directly.
    return {entryOf(QStringLiteral("frequently")), entryOf(QStringLiteral("recently")),
            entryOf(QStringLiteral("playlists"))};
}

QVariantList SidebarController::playlistEntries() const {
    QVariantList entries;
    const QList<PlaylistPtr>& playlists = services().playlists().playlists;
    for (int i = 0; i < playlists.size(); ++i) {
        const PlaylistPtr& playlist = playlists[i];
        const CoverPicturePtr picture = playlist->picture();
        // Just one of `text` and `textKey` is filled: the favourites go by a text key to be
        // translated, the others by their own name. `index` counts the favourites, as
        // showPlaylistMenu and deletePlaylist expect, whereas movePlaylist does not count them.
        entries.append(QVariantMap{
            {QStringLiteral("key"), pinnedKey(playlist)},
            {QStringLiteral("text"), i == 0 ? QString() : playlist->name},
            {QStringLiteral("textKey"), i == 0 ? QStringLiteral("favorites") : QString()},
            {QStringLiteral("index"), i},
            {QStringLiteral("picture"), picture ? QVariant::fromValue(CoverPictureHandle(picture)) : QVariant()},
        });
    }
    return entries;
}

QString SidebarController::defaultKey() const { return sidebarDefaultItemNotifier().value(); }

void SidebarController::select(const QString& key) {
    // Blank entries carry an empty key and open nothing.
    if (!key.isEmpty())
        services().layers().switchRootLayer(key);
}

void SidebarController::movePlaylist(int from, int to) {
    PlaylistManager& manager = services().playlists();
    // Positions here leave out the favourites. With 3 playlists `others` is 2, so 0 and 1 are
    // valid, and moving 0 to 1 moves list item 1 to 2. An empty list gives -1 and refuses every
    // move.
    const int others = int(manager.playlists.size()) - 1;
    if (from == to || from < 0 || to < 0 || from >= others || to >= others)
        return;
    if (!manager.isReady) {
        manager.update();  // shows why nothing moves
        return;
    }
    manager.playlists.move(from + 1, to + 1);
    manager.update();
}

void SidebarController::moveGroupEntry(int from, int to) {
    QStringList keys = sidebarItemsNotifier().value();
    if (from == to || from < 0 || to < 0 || from >= keys.size() || to >= keys.size())
        return;
    // `to` is the final position: moving 0 to 2 in a, b, c gives b, c, a. The work is done on a
    // copy that is then set as a whole.
    keys.move(from, to);
    sidebarItemsNotifier().setValue(keys);
    saveSidebarItems(services());
}

void SidebarController::setDefaultKey(const QString& key) {
    if (key.isEmpty())
        return;
    sidebarDefaultItemNotifier().setValue(key);
    saveSidebarItems(services());
}

void SidebarController::showGroupMenu() {
    // The menu entry may be tapped after the sidebar is gone; the guarded pointer then makes it do
    // nothing.
    QPointer<SidebarController> self(this);
    QList<MenuItem> items{
        MenuItem{.icon = icons::editRounded(), .text = L10n::instance().table().edit(), .onTap = [self] {
                     if (self)
                         emit self->editRequested();
                 }}};
    NativeMenu::show(std::move(items));
}

void SidebarController::showPlaylistMenu(int index) {
    // The favourites at 0 get no menu. The index is checked again in deletePlaylist, as the list
    // may have changed while the menu was open.
    if (index < 1 || index >= services().playlists().playlists.size())
        return;
    QPointer<SidebarController> self(this);
    QList<MenuItem> items{
        MenuItem{.icon = icons::deleteRounded(), .text = L10n::instance().table().deleteText(), .onTap = [self, index] {
                     if (self)
                         self->deletePlaylist(index);
                 }}};
    NativeMenu::show(std::move(items));
}

void SidebarController::showCreatePlaylistDialog() { vestrel::showCreatePlaylistDialog(services()); }

QCoro::Task<bool> SidebarController::deletePlaylist(int index) {
    if (index < 1 || index >= services().playlists().playlists.size())
        co_return false;
    Services& services = this->services();
    // The playlist itself is kept, not its index, so the one named in the question is deleted even
    // if the list shifts while the dialog is open.
    const PlaylistPtr playlist = services.playlists().playlists[index];
    const QString title = L10n::instance().table().deleteText() + QLatin1Char(' ') + playlist->name;
    QPointer<SidebarController> self(this);
    const bool confirmed = co_await confirmInDialog(services, title);
    if (!confirmed || !self)
        co_return false;
    // Read before the signal, whose handler may lead to the sidebar's end; from there on only
    // local values are used.
    const bool waits = self->m_waitsBeforeActing;
    emit self->beforeDeleteRequested();
    // The drawer closes first; the deletion goes on after it even when the sidebar is gone.
    if (waits)
        co_await QCoro::sleepFor(beforeTapDelay);
    // The page goes before the playlist, neither awaited.
    services.layers().removeLayerIfNeed(playlist);
    services.playlists().deletePlaylist(playlist);
    co_return true;
}

}  // namespace vestrel
