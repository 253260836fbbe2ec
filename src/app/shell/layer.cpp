/*
 * Builds layers and answers what each one shows, from its kind and from the item it holds. Records
 * are compared by address through `recordOf`, so two records with the same name are different
 * items. After construction the item changes only in `setItem`, whose signal makes QML read the
 * name and title again. The background in `LayerInfo` changes apart from that, through `update`.
 */
#include "shell/layer.h"

#include "songs/cover_picture_handle.h"

#include <QQmlEngine>

namespace vestrel {

namespace {

// Starts at 1 and is raised without a lock, so layers must be made on one thread.
int nextGlobalKey() {
    static int key = 0;
    return ++key;
}

// The address of the record an item holds; null for none and for texts.
const void* recordOf(const LayerItem& item) {
    return std::visit(
        [](const auto& value) -> const void* {
            using T = std::decay_t<decltype(value)>;
            // The other alternatives are shared pointers, and an empty one gives null as well.
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, QString>)
                return nullptr;
            else
                return value.get();
        },
        item);
}

}  // namespace

LayerInfo::LayerInfo(QObject* parent) : QObject(parent), m_color(QColor::fromRgba(CoverPicture::kGrey)) {
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

bool LayerInfo::update(CoverPicturePtr picture, const QColor& color) {
    // The picture is compared by pointer, so a new object holding the same image counts as a
    // change.
    if (picture == m_picture && color == m_color)
        return false;
    // Both values are stored before anyone is told, so listeners to the notifier and to the signal
    // read the new pair.
    m_picture = std::move(picture);
    m_color = color;
    infoVersionNotifier.setValue(infoVersionNotifier.value() + 1);
    emit infoChanged();
    return true;
}

QVariant LayerInfo::pictureHandle() const {
    return m_picture ? QVariant::fromValue(CoverPictureHandle(m_picture)) : QVariant();
}

Layer::Layer(Kind kind, QString rootKey, bool isRootLayer, bool fromHome, LayerItem item)
    : m_kind(kind),
      m_rootKey(std::move(rootKey)),
      m_isRootLayer(isRootLayer),
      m_fromHome(fromHome),
      m_globalKey(nextGlobalKey()),
      m_item(std::move(item)),
      m_info(new LayerInfo(this)) {
    // A layer has no QObject parent; it lives as long as the shared pointers from `makeLayer`.
    // This mark keeps the QML garbage collector from deleting it under them.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

Layer::~Layer() = default;

QString Layer::titleKey() const {
    switch (m_kind) {
        case Kind::home:
            return QStringLiteral("home");
        case Kind::songs:
            return QStringLiteral("songs");
        case Kind::artists:
            return QStringLiteral("artists");
        case Kind::albums:
            return QStringLiteral("albums");
        case Kind::folders:
            return QStringLiteral("folders");
        case Kind::playlists:
            return QStringLiteral("playlists");
        case Kind::recently:
            return QStringLiteral("recentlyPlayed");
        case Kind::frequently:
            return QStringLiteral("mostPlayed");
        case Kind::settings:
            return QStringLiteral("settings");
        case Kind::about:
            return QStringLiteral("about");
        case Kind::license:
            return QStringLiteral("openSourceLicense");
        case Kind::fontPicker:
            return QStringLiteral("fonts");
        case Kind::singlePlaylist: {
            // Only the favourites list has a fixed title. While no playlist is bound the title is
            // empty, and `itemChanged` has it read again after binding.
            const PlaylistPtr list = playlist();
            return list && list->isFavorite ? QStringLiteral("favorites") : QString();
        }
        case Kind::singleAlbum:
        case Kind::singleArtist:
        case Kind::singleFolder:
            return {};
    }
    return {};
}

QString Layer::name() const {
    if (const auto* list = std::get_if<PlaylistPtr>(&m_item))
        return *list ? (*list)->name : QString();
    if (const auto* album = std::get_if<AlbumPtr>(&m_item))
        return *album ? (*album)->name : QString();
    if (const auto* artist = std::get_if<ArtistPtr>(&m_item))
        return *artist ? (*artist)->name : QString();
    if (const auto* folder = std::get_if<std::shared_ptr<const Folder>>(&m_item))
        return *folder ? (*folder)->path : QString();
    // A pinned playlist not bound yet is named by its key.
    if (m_kind == Kind::singlePlaylist && m_isRootLayer)
        return m_rootKey.mid(1);
    return {};
}

void Layer::setItem(LayerItem item) {
    // The index is compared as well, because an empty playlist pointer and no item at all both
    // give a null address.
    if (recordOf(item) == recordOf(m_item) && item.index() == m_item.index())
        return;
    m_item = std::move(item);
    emit itemChanged();
}

bool Layer::shows(const LayerItem& item) const { return showsRecord(recordOf(item)); }

// Null is refused first; otherwise a null record would match every layer that holds no record.
bool Layer::showsRecord(const void* record) const { return record && record == recordOf(m_item); }

PlaylistPtr Layer::playlist() const {
    const auto* list = std::get_if<PlaylistPtr>(&m_item);
    return list ? *list : nullptr;
}

LayerPtr makeLayer(Layer::Kind kind, QString rootKey, bool isRootLayer, bool fromHome, LayerItem item) {
    // Deleted later, not at once: the last reference may go inside a signal of the layer.
    return LayerPtr(new Layer(kind, std::move(rootKey), isRootLayer, fromHome, std::move(item)),
                    [](Layer* layer) { layer->deleteLater(); });
}

bool Layer::showsCollection() const {
    return m_kind == Kind::artists || m_kind == Kind::albums || m_kind == Kind::playlists;
}

bool Layer::showsSongs() const {
    switch (m_kind) {
        case Kind::songs:
        case Kind::frequently:
        case Kind::recently:
        case Kind::singlePlaylist:
        case Kind::singleAlbum:
        case Kind::singleArtist:
        case Kind::singleFolder:
            return true;
        default:
            return false;
    }
}

}  // namespace vestrel
