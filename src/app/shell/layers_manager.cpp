/*
 * Keeps the pages of the content area as linked stacks and brings routes, visibility flags and the
 * background into line with them. `rootLayerMap` holds the roots, `detailLayerMap` leads from a
 * root to its top detail, and `parentLayerMap` leads from a detail to the layer under it, ending
 * at the root. Opening or closing a page changes these links first, then updates the background,
 * then asks the root's navigator to sync and schedules the flags. The coroutines can be suspended
 * in between, so other calls may find the links changed before the routes are.
 */
#include "shell/layers_manager.h"

#include "core/services.h"

#include "collections/history.h"
#include "core/logger.h"
#include "library/library.h"
#include "library/library_services.h"
#include "settings/theme_state.h"
#include "settings/view_state.h"
#include "shell/page_routes.h"
#include "shell/qml_singleton.h"

#include <QCoro/QCoroTimer>
#include <QQmlEngine>

#include <array>

namespace vestrel {

namespace {

const QString kSongs = QStringLiteral("songs");
const QString kSettings = QStringLiteral("settings");

struct RootPage {
    QLatin1String key;
    Layer::Kind kind;
};

constexpr std::array<RootPage, 9> kRootPages{{
    {QLatin1String("home"), Layer::Kind::home},
    {QLatin1String("songs"), Layer::Kind::songs},
    {QLatin1String("artists"), Layer::Kind::artists},
    {QLatin1String("albums"), Layer::Kind::albums},
    {QLatin1String("folders"), Layer::Kind::folders},
    {QLatin1String("playlists"), Layer::Kind::playlists},
    {QLatin1String("recently"), Layer::Kind::recently},
    {QLatin1String("frequently"), Layer::Kind::frequently},
    {QLatin1String("settings"), Layer::Kind::settings},
}};

// The roots whose pages are closed without their routes before the data changes, in order.
constexpr std::array<QLatin1String, 5> kDataRootKeys{QLatin1String("artists"), QLatin1String("albums"),
                                                     QLatin1String("folders"), QLatin1String("playlists"),
                                                     QLatin1String("home")};

std::optional<Layer::Kind> rootKindOf(const QString& key) {
    for (const RootPage& page : kRootPages) {
        if (key == page.key)
            return page.kind;
    }
    return std::nullopt;
}

// Every key outside the nine root pages counts as pinned, the empty one too, so
// `checkPinnedLayers` tests for an empty start page first.
bool isPinnedKey(const QString& key) { return !rootKindOf(key); }

// The root a detail of `key` opens on: one of the five data roots, else settings.
QString detailRootKeyOf(const QString& key) {
    for (const QLatin1String& data : kDataRootKeys) {
        if (key == data)
            return key;
    }
    return kSettings;
}

template <typename T>
std::shared_ptr<T> recordIn(const LayerItem& item) {
    // The type must match exactly, const included: folders are held as `const Folder`. Null comes
    // back for another type and for an empty pointer alike.
    const auto* value = std::get_if<std::shared_ptr<T>>(&item);
    return value ? *value : nullptr;
}

// The detail layer for an item on the root `rootKey`; null when the item does not fit.
LayerPtr makeDetail(const QString& rootKey, const LayerItem& item) {
    using Kind = Layer::Kind;
    if (rootKey == QLatin1String("artists"))
        return recordIn<Artist>(item) ? makeLayer(Kind::singleArtist, rootKey, false, false, item) : nullptr;
    if (rootKey == QLatin1String("albums"))
        return recordIn<Album>(item) ? makeLayer(Kind::singleAlbum, rootKey, false, false, item) : nullptr;
    if (rootKey == QLatin1String("folders"))
        return recordIn<const Folder>(item) ? makeLayer(Kind::singleFolder, rootKey, false, false, item) : nullptr;
    if (rootKey == QLatin1String("playlists"))
        return recordIn<Playlist>(item) ? makeLayer(Kind::singlePlaylist, rootKey, false, false, item) : nullptr;
    // Home opens two kinds of record, and only its details are marked as coming from home.
    if (rootKey == QLatin1String("home")) {
        if (recordIn<Album>(item))
            return makeLayer(Kind::singleAlbum, rootKey, false, true, item);
        return recordIn<Playlist>(item) ? makeLayer(Kind::singlePlaylist, rootKey, false, true, item) : nullptr;
    }
    const auto* text = std::get_if<QString>(&item);
    if (text && *text == QLatin1String("about"))
        return makeLayer(Kind::about, rootKey, false, false, item);
    if (text && *text == QLatin1String("license"))
        return makeLayer(Kind::license, rootKey, false, false, item);
    return makeLayer(Kind::fontPicker, rootKey, false, false, item);
}

CoverPicturePtr firstPictureOf(const SongList& songs) { return songs.isEmpty() ? nullptr : songs.first()->picture(); }

// The picture a layer's background is made from.
CoverPicturePtr backgroundPictureOf(const Layer& layer) {
    using Kind = Layer::Kind;
    switch (layer.kind()) {
        case Kind::songs: {
            const std::shared_ptr<Library> current = currentLibrary();
            return current ? firstPictureOf(current->songList) : nullptr;
        }
        case Kind::singlePlaylist: {
            const PlaylistPtr playlist = layer.playlist();
            return playlist ? playlist->picture() : nullptr;
        }
        case Kind::singleFolder: {
            const auto folder = recordIn<const Folder>(layer.item());
            return folder ? firstPictureOf(folder->songs) : nullptr;
        }
        case Kind::singleArtist: {
            const ArtistPtr artist = recordIn<Artist>(layer.item());
            return artist ? artist->picture() : nullptr;
        }
        case Kind::singleAlbum: {
            const AlbumPtr album = recordIn<Album>(layer.item());
            return album ? album->picture() : nullptr;
        }
        case Kind::recently:
            return firstPictureOf(history().recentlyList);
        case Kind::frequently:
            return firstPictureOf(history().frequentlyList);
        // The remaining pages have no picture of their own and take the one of the current song,
        // if the hook is set.
        default: {
            const auto& current = layersHooks().currentSongPicture;
            return current ? current() : nullptr;
        }
    }
}

bool isBigPicture() { return viewModeNotifier().value() == ViewMode::bigPicture; }

// The stored start page named a playlist that is gone: "songs" from now on.
void repairSidebarDefault(const QString& staleKey) {
    // `switchRootLayer` passes whatever key failed, so a stored start page that is another key
    // must stay as it is.
    if (sidebarDefaultItemNotifier().value() != staleKey)
        return;
    logger().output(QStringLiteral("The sidebar start page ") + staleKey +
                    QStringLiteral(" names no playlist; it is now ") + kSongs);
    sidebarDefaultItemNotifier().setValue(kSongs);
    if (const std::shared_ptr<Library> current = currentLibrary())
        current->saveSidebarItem();
}

}  // namespace

// The picture is taken by value: the coroutine can be suspended in the hook, and a reference might
// outlive the caller's pointer.
QCoro::Task<QColor> colorOf(CoverPicturePtr picture) {
    const auto& compute = layersHooks().computeColor;
    if (compute) {
        const QColor color = co_await compute(picture);
        co_return color;
    }
    // Without the hook nothing is computed: the average colour already known is used, or grey.
    co_return picture && picture->averageColor ? *picture->averageColor : QColor::fromRgba(CoverPicture::kGrey);
}

LayersHooks& layersHooks() {
    static LayersHooks hooks;
    return hooks;
}

VESTREL_DEFINE_NOTIFIER(bool, homeVisibleNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, artistsVisibleNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, albumsVisibleNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, foldersVisibleNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, playlistsVisibleNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, settingsVisibleNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, aboutVisibleNotifier, true)
VESTREL_DEFINE_NOTIFIER(QString, sidebarHighlightLabel, QString())

// ---- RootLayerModel ----

LayerPtr RootLayerModel::find(const QString& key) const {
    for (const LayerPtr& layer : m_layers) {
        if (layer->rootKey() == key)
            return layer;
    }
    return nullptr;
}

void RootLayerModel::append(const LayerPtr& layer) {
    beginInsertRows({}, int(m_layers.size()), int(m_layers.size()));
    m_layers.append(layer);
    endInsertRows();
}

void RootLayerModel::remove(const LayerPtr& layer) {
    const int row = int(m_layers.indexOf(layer));
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_layers.removeAt(row);
    endRemoveRows();
}

int RootLayerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_layers.size()); }

QVariant RootLayerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_layers.size() || role != Qt::UserRole)
        return {};
    return QVariant::fromValue(LayerRef(m_layers.at(index.row())));
}

QHash<int, QByteArray> RootLayerModel::roleNames() const { return {{Qt::UserRole, "layerRef"}}; }

// ---- LayersManager ----

LayersManager::LayersManager(PlaylistManager& playlists, QObject* parent) : QObject(parent), m_playlists(playlists) {
    // An update can leave a pinned root without its playlist or replace the playlist with a new
    // object, so the pinned roots are checked again after each one.
    m_playlists.updateNotifier.listen(this, [this] { checkPinnedLayers(); });
}

LayersManager::~LayersManager() = default;

LayersManager& layersManager() {
    static auto* manager = new LayersManager(playlistManager());
    return *manager;
}

LayersManager* LayersManager::create(QQmlEngine* engine, QJSEngine*) {
    // An engine with services of its own gets their manager, any other the process-wide one.
    Services* services = Services::of(engine);
    return shareWithQml(services ? services->layers() : layersManager());
}

namespace {

// The roots that open detail pages, with their navigator key and page-visible flag.
struct DetailRoot {
    QLatin1String key;
    NavigatorKey& (*navigatorKey)();
    Notifier<bool>& (*visibleNotifier)();
};

// These are the six keys `detailRootKeyOf` can return. `pushDetail` uses the navigator without a
// null test and relies on that, so a new data root needs a row here too.
const std::array<DetailRoot, 6> kDetailRoots{{
    {QLatin1String("home"), homeKey, homeVisibleNotifier},
    {QLatin1String("artists"), artistsKey, artistsVisibleNotifier},
    {QLatin1String("albums"), albumsKey, albumsVisibleNotifier},
    {QLatin1String("folders"), foldersKey, foldersVisibleNotifier},
    {QLatin1String("playlists"), playlistsKey, playlistsVisibleNotifier},
    {QLatin1String("settings"), settingsKey, settingsVisibleNotifier},
}};

const DetailRoot* detailRootOf(const QString& rootKey) {
    for (const DetailRoot& root : kDetailRoots) {
        if (rootKey == root.key)
            return &root;
    }
    return nullptr;
}

}  // namespace

NavigatorKey* LayersManager::navigatorKeyOf(const QString& rootKey) {
    const DetailRoot* root = detailRootOf(rootKey);
    return root ? &root->navigatorKey() : nullptr;
}

Notifier<bool>* LayersManager::visibleNotifierOf(const QString& rootKey) {
    const DetailRoot* root = detailRootOf(rootKey);
    return root ? &root->visibleNotifier() : nullptr;
}

ValueNotifier* LayersManager::visibleNotifier(const QString& rootKey) const {
    Notifier<bool>* flag = visibleNotifierOf(rootKey);
    // Qt lets a QML engine own a parentless object that an invokable method returns, and the
    // engine could then delete a flag C++ still uses.
    if (flag)
        QQmlEngine::setObjectOwnership(flag, QQmlEngine::CppOwnership);
    return flag;
}

void LayersManager::raiseLayersVersion() { layersVersionNotifier.setValue(layersVersionNotifier.value() + 1); }

LayerPtr LayersManager::getRootLayer(const QString& key) {
    if (LayerPtr layer = rootLayer(key))
        return layer;
    LayerPtr layer;
    if (const std::optional<Layer::Kind> kind = rootKindOf(key)) {
        layer = makeLayer(*kind, key, true, false);
    } else {
        // A pinned key is one prefix character and the playlist's name: `_Mix` gives `Mix`.
        const QString name = key.mid(1);
        PlaylistPtr playlist = m_playlists.getPlaylistByName(name);
        // A playlist found under a name that differs from the key's counts as not found.
        if (playlist && playlist->name != name)
            playlist = nullptr;
        // Until the playlists are read, a missing one proves nothing: the root is made with an
        // empty pointer, and `checkPinnedLayers` binds or drops it later. Once they are ready the
        // answer is null, and the caller has to choose another page.
        if (!playlist && m_playlists.isReady)
            return nullptr;
        layer = makeLayer(Layer::Kind::singlePlaylist, key, true, false, playlist);
    }
    rootLayerMap.append(layer);
    return layer;
}

void LayersManager::setCurrentRoot(const LayerPtr& layer, const QString& key) {
    // The root and the highlight are set before the version and the signal, so listeners find the
    // new state. The background is started last and not awaited; it may be finished after this
    // returns.
    currentRootLayer = layer;
    sidebarHighlightLabel().setValue(key);
    raiseLayersVersion();
    emit currentRootLayerChanged();
    updateBackground();
}

void LayersManager::switchRootLayer(const QString& key) {
    QString shownKey = key;
    LayerPtr layer = getRootLayer(key);
    if (!layer) {
        logger().output(QStringLiteral("No playlist for the page ") + key + QStringLiteral(", showing ") + kSongs);
        repairSidebarDefault(key);
        shownKey = kSongs;
        // This cannot fail, since `songs` is one of the fixed root pages.
        layer = getRootLayer(kSongs);
    }
    // Choosing the page already shown raises no version and sends no signal.
    if (layer == currentRootLayer)
        return;
    setCurrentRoot(layer, shownKey);
}

QCoro::Task<> LayersManager::pushDetail(QString key, LayerItem item) {
    if (isBigPicture())
        co_return;
    const QString rootKey = detailRootKeyOf(key);
    // Made before the root is looked up, so an item of the wrong kind does not leave a new root
    // behind.
    const LayerPtr detail = makeDetail(rootKey, item);
    if (!detail) {
        logger().output(QStringLiteral("A page of the wrong kind for ") + rootKey + QStringLiteral(" was not opened"));
        co_return;
    }
    const LayerPtr root = getRootLayer(rootKey);
    // The new page is linked to the present top, or to the root when no detail is open. With root
    // R and page A open, pushing B makes A the parent of B and B the top of R. The old top has to
    // be read before the next line overwrites it.
    parentLayerMap.insert(detail.get(), detailLayerMap.value(root.get(), root));
    detailLayerMap.insert(root.get(), detail);
    // When this root is the current one, the new layer has its picture and colour before its route
    // is asked for.
    co_await updateBackground();
    navigatorKeyOf(rootKey)->requestSync();
    scheduleVisibleFlags();
}

QCoro::Task<> LayersManager::pushDetailIfNeed(LayerItem item) {
    // What is not an artist is taken for an album; `makeDetail` refuses it later if it is neither.
    const QString key = recordIn<Artist>(item) ? QStringLiteral("artists") : QStringLiteral("albums");
    if (const LayerPtr root = rootLayer(key)) {
        // Only the top page is compared: the same record deeper in the stack still opens a new
        // page.
        const LayerPtr top = detailLayerMap.value(root.get());
        if (top && top->shows(item))
            co_return;
    }
    // Read once, so both waits have the same length even if the setting changes meanwhile.
    const std::chrono::milliseconds delay = pushDetailIfNeedDelay;
    co_await QCoro::sleepFor(delay);
    // At most one page is closed, the one on top, and the second wait follows only if there was
    // one. The push after it is started but not awaited.
    const bool closed = co_await popDetail(key);
    if (closed)
        co_await QCoro::sleepFor(delay);
    pushDetail(key, std::move(item));
}

// Gives true when a page was closed and false when the root does not exist or has no detail. The
// links are changed before the first wait, so a call made while the colour is being computed
// already sees the shorter stack.
QCoro::Task<bool> LayersManager::popDetail(QString key, bool executePop) {
    const LayerPtr root = rootLayer(key);
    if (!root)
        co_return false;
    const LayerPtr detail = detailLayerMap.take(root.get());
    if (!detail)
        co_return false;
    // Exactly the page on top goes: a page under it stays as the root's detail.
    const LayerPtr under = parentLayerMap.take(detail.get());
    // With A and B open on root R, closing B makes A the top again. When A is the only page, the
    // layer under it is R itself and no entry is put back: a root without an entry has no details
    // open, which `refreshVisibleFlags` relies on.
    if (under && under != root)
        detailLayerMap.insert(root.get(), under);
    co_await updateBackground();
    if (executePop) {
        if (NavigatorKey* navigator = navigatorKeyOf(key))
            navigator->requestSync();
    }
    scheduleVisibleFlags();
    co_return true;
}

QCoro::Task<> LayersManager::updateBackground() {
    if (!currentRootLayer || isBigPicture())
        co_return;
    // Held as local copies, because the current root and the links may change during the waits
    // below.
    const LayerPtr root = currentRootLayer;
    const LayerPtr top = detailLayerMap.value(root.get(), root);
    if (top != root) {
        // The layers under the top page, from the one right under it down to the root.
        QList<LayerPtr> below;
        // The whole chain is collected before the first wait, so a page closed meanwhile cannot
        // break the walk.
        for (LayerPtr layer = parentLayerMap.value(top.get()); layer; layer = parentLayerMap.value(layer.get())) {
            below.append(layer);
            if (layer == root)
                break;
        }
        // The covered pages are brought up to date as well, so that each has its background when
        // the page above it closes.
        for (const LayerPtr& layer : std::as_const(below)) {
            const CoverPicturePtr picture = backgroundPictureOf(*layer);
            const QColor color = co_await colorOf(picture);
            layer->info()->update(picture, color);
        }
    }
    const CoverPicturePtr picture = backgroundPictureOf(*top);
    const QColor color = co_await colorOf(picture);
    top->info()->update(picture, color);
    // Read after the last wait, so a theme chosen while the colour was computed already counts.
    const bool vivid = mainPageThemeNotifier().value() == ThemeType::vivid;
    callService(layersHooks().setPageBackground, picture, color, vivid);
    if (vivid)
        backgroundVersionNotifier.setValue(backgroundVersionNotifier.value() + 1);
}

void LayersManager::closeDetailsShowing(const QString& key, const void* record) {
    const LayerPtr root = rootLayer(key);
    const LayerPtr top = root ? detailLayerMap.value(root.get()) : nullptr;
    if (!top)
        return;
    bool relinked = false;
    // Cuts matching pages out from under the top one. With A, B and C on root R and A matching,
    // the walk goes from C to B, finds A under B and links B to R. After a cut `above` stays where
    // it is, so two matching neighbours both go.
    for (LayerPtr above = top; above && above != root;) {
        const LayerPtr under = parentLayerMap.value(above.get());
        if (under && under != root && under->showsRecord(record)) {
            parentLayerMap.insert(above.get(), parentLayerMap.take(under.get()));
            relinked = true;
        } else {
            above = under;
        }
    }
    if (relinked) {
        // The callers pass `playlists` or `folders`, which both have a navigator.
        navigatorKeyOf(key)->requestSync();
        scheduleVisibleFlags();
    }
    // The top page comes last: by now no page under it shows the record, so the page `popDetail`
    // uncovers is one that may stay.
    if (top->showsRecord(record))
        popDetail(key);
}

QCoro::Task<> LayersManager::removeLayerIfNeed(PlaylistPtr playlist) {
    if (!playlist)
        co_return;
    closeDetailsShowing(QStringLiteral("playlists"), playlist.get());
    const LayerPtr removed = rootLayer(QStringLiteral("_") + playlist->name);
    if (removed) {
        // Dropping leaves `currentRootLayer` alone, so the comparison below can still tell whether
        // the removed page was the one shown.
        dropRoot(removed);
        raiseLayersVersion();
    }
    if (removed == currentRootLayer)
        switchRootLayer(kSongs);
    // The links are already changed here; a caller that awaits the task goes on only after this
    // delay.
    const std::chrono::milliseconds delay = removeLayerDelay;
    co_await QCoro::sleepFor(delay);
}

// The folder is matched by address, so it must be the very object the layer holds, not a copy.
void LayersManager::removeLayerIfNeed(const Folder& folder) { closeDetailsShowing(QStringLiteral("folders"), &folder); }

// Removes the root with its whole stack of links. The maps have raw pointers as keys and shared
// pointers as values, so a link left behind would keep its layer alive and could be taken for that
// of a later layer at the same address. The current root and the layers version are left to the
// callers.
void LayersManager::dropRoot(const LayerPtr& root) {
    LayerPtr detail = detailLayerMap.take(root.get());
    while (detail) {
        const LayerPtr under = parentLayerMap.take(detail.get());
        detail = under == root ? nullptr : under;
    }
    rootLayerMap.remove(root);
    scheduleVisibleFlags();
}

void LayersManager::recreateCurrentRootIfDropped() {
    if (!currentRootLayer || rootLayerMap.contains(currentRootLayer))
        return;
    // Copied before the pointer is cleared, since the layer may be released with it. A pinned page
    // whose playlist is gone comes back as `songs`.
    const QString key = currentRootLayer->rootKey();
    currentRootLayer = nullptr;
    switchRootLayer(key);
}

void LayersManager::clearDataLayers() {
    // Not awaited: the link changes in `popDetail` run before its first wait. One call takes one
    // page from a root; `dropRoot` below clears what is left of the stack.
    for (const QLatin1String& key : kDataRootKeys)
        popDetail(key, false);
    // A copy of the list, because `dropRoot` removes entries from the model during the loop.
    const QList<LayerPtr> roots = rootLayerMap.layers();
    for (const LayerPtr& root : roots) {
        // The settings root stays, and so do the details open on it.
        if (root->rootKey() != kSettings)
            dropRoot(root);
    }
    raiseLayersVersion();
    recreateCurrentRootIfDropped();
}

void LayersManager::clearArtistAlbum() {
    for (const QString& key : {QStringLiteral("artists"), QStringLiteral("albums")}) {
        popDetail(key, false);
        if (const LayerPtr root = rootLayer(key))
            dropRoot(root);
    }
    raiseLayersVersion();
    recreateCurrentRootIfDropped();
}

QCoro::Task<> LayersManager::clearAll() {
    for (const QLatin1String& key : kDataRootKeys)
        popDetail(key, false);
    const QString settings = kSettings;
    // Settings pages are closed one by one, with their routes, until `popDetail` finds none left.
    while (co_await popDetail(settings)) {
    }
    const QList<LayerPtr> roots = rootLayerMap.layers();
    for (const LayerPtr& root : roots)
        dropRoot(root);
    // No other root is chosen here: until the next `switchRootLayer` there is no current one, and
    // `updateBackground` does nothing.
    currentRootLayer = nullptr;
    raiseLayersVersion();
    emit currentRootLayerChanged();
}

void LayersManager::checkPinnedLayers() {
    const PlaylistManager& playlists = m_playlists;
    // Before the playlists are read every pinned name would look missing, and all pinned roots
    // would be dropped.
    if (!playlists.isReady)
        return;
    bool dropped = false;
    const QList<LayerPtr> roots = rootLayerMap.layers();
    for (const LayerPtr& root : roots) {
        if (!isPinnedKey(root->rootKey()))
            continue;
        const QString name = root->rootKey().mid(1);
        const PlaylistPtr playlist = playlists.getPlaylistByName(name);
        if (playlist && playlist->name == name) {
            // Does nothing for the same playlist object; a rebuilt one of the same name replaces
            // it and signals the change.
            root->setItem(playlist);
            continue;
        }
        logger().output(QStringLiteral("No playlist for the page ") + root->rootKey() + QStringLiteral(" any more"));
        dropRoot(root);
        dropped = true;
    }
    // Checked apart from the loop, because the stored start page may have no root layer yet.
    const QString startPage = sidebarDefaultItemNotifier().value();
    if (!startPage.isEmpty() && isPinnedKey(startPage) && !playlists.getPlaylistByName(startPage.mid(1)))
        repairSidebarDefault(startPage);
    if (!dropped)
        return;
    raiseLayersVersion();
    if (currentRootLayer && !rootLayerMap.contains(currentRootLayer)) {
        // Goes to `songs` and not back to the old key, whose playlist is known to be gone.
        currentRootLayer = nullptr;
        switchRootLayer(kSongs);
    }
}

// Lists the details from the bottom up, without the root: A under B gives A, B. The links run
// downwards, hence the prepending.
QList<LayerPtr> LayersManager::detailStackOf(const Layer* root) const {
    QList<LayerPtr> stack;
    for (LayerPtr layer = detailLayerMap.value(root); layer && layer.get() != root;
         layer = parentLayerMap.value(layer.get()))
        stack.prepend(layer);
    return stack;
}

QVariantList LayersManager::detailStack(Layer* root) const {
    QVariantList refs;
    for (const LayerPtr& layer : detailStackOf(root))
        refs.append(QVariant::fromValue(LayerRef(layer)));
    return refs;
}

void LayersManager::closeDetail(const QString& rootKey) { popDetail(rootKey); }

void LayersManager::openSettingsDetail(const QString& item) { pushDetail(kSettings, item); }

// The route is gone already, so only the links follow and the navigator is not asked to sync.
void LayersManager::detailRoutePoppedByUser(const QString& rootKey) { popDetail(rootKey, false); }

// The flags are worked out from the maps when the callback runs, not when it is scheduled, so
// several calls in one frame end in the same result.
void LayersManager::scheduleVisibleFlags() {
    runAfterNextFrame(this, [this] { refreshVisibleFlags(); });
}

void LayersManager::refreshVisibleFlags() {
    for (const DetailRoot& page : kDetailRoots) {
        const LayerPtr root = rootLayer(page.key);
        // A page counts as visible when no detail lies on its root, and also while the root does
        // not exist.
        page.visibleNotifier().setValue(!root || !detailLayerMap.contains(root.get()));
    }
    // The About page is covered while a page lies on top of it.
    bool aboutCovered = false;
    if (const LayerPtr settings = rootLayer(kSettings)) {
        const QList<LayerPtr> stack = detailStackOf(settings.get());
        // The last entry is left out because nothing covers the top page. With About at 0 and the
        // licence page at 1, only index 0 is looked at, and About counts as covered.
        for (qsizetype i = 0; i + 1 < stack.size(); ++i)
            aboutCovered = aboutCovered || stack.at(i)->kind() == Layer::Kind::about;
    }
    aboutVisibleNotifier().setValue(!aboutCovered);
}

}  // namespace vestrel
