#pragma once
// One page of the content area as the layers manager keeps it: a root layer (a sidebar
// page, or a playlist pinned to the sidebar) or a detail layer opened on top of a root (an
// album, artist, folder or playlist page, or the About, licence and font pages). QML
// builds the page of a layer from its kind and item.

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/value_notifier.h"
#include "library/folder.h"
#include "songs/cover_picture.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QColor>
#include <QObject>
#include <QString>

#include <memory>
#include <variant>

namespace vestrel {

// What a layer shows: nothing (a fixed page), a record of the collections, or for the
// settings details the text "about", "license" or "font_picker".
using LayerItem =
    std::variant<std::monostate, PlaylistPtr, AlbumPtr, ArtistPtr, std::shared_ptr<const Folder>, QString>;

// The background of one layer: its picture and the picture's average colour.
class LayerInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with its layer")
    Q_PROPERTY(QColor color READ color NOTIFY infoChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY infoChanged)
    // A CoverPictureHandle for the cover view; undefined without a picture.
    Q_PROPERTY(QVariant picture READ pictureHandle NOTIFY infoChanged)
    Q_PROPERTY(vestrel::ValueNotifier* infoVersionNotifier READ infoVersionNotifierObject CONSTANT)

public:
    explicit LayerInfo(QObject* parent = nullptr);

    const CoverPicturePtr& picture() const { return m_picture; }
    QColor color() const { return m_color; }
    bool hasPicture() const { return m_picture != nullptr; }

    // Raised by one whenever the picture or the colour changes.
    Notifier<int> infoVersionNotifier{0};

    // Takes the picture and colour unless it already holds that very picture and an equal
    // colour; true when something changed.
    bool update(CoverPicturePtr picture, const QColor& color);

signals:
    void infoChanged();

private:
    ValueNotifier* infoVersionNotifierObject() { return &infoVersionNotifier; }
    QVariant pictureHandle() const;

    CoverPicturePtr m_picture;
    QColor m_color;
};

class Layer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the layers manager")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString rootKey READ rootKey CONSTANT)
    Q_PROPERTY(bool isRootLayer READ isRootLayer CONSTANT)
    Q_PROPERTY(bool fromHome READ fromHome CONSTANT)
    Q_PROPERTY(int globalKey READ globalKey CONSTANT)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY itemChanged)
    Q_PROPERTY(QString name READ name NOTIFY itemChanged)
    Q_PROPERTY(vestrel::LayerInfo* info READ info CONSTANT)
    Q_PROPERTY(bool showsSongs READ showsSongs CONSTANT)
    Q_PROPERTY(bool showsCollection READ showsCollection CONSTANT)

public:
    enum class Kind {
        home,
        songs,
        artists,
        albums,
        folders,
        playlists,
        recently,
        frequently,
        settings,
        singlePlaylist,
        singleAlbum,
        singleArtist,
        singleFolder,
        about,
        license,
        fontPicker,
    };
    Q_ENUM(Kind)

    // `rootKey` is the key of the root the layer belongs to (a root's own key).
    Layer(Kind kind, QString rootKey, bool isRootLayer, bool fromHome, LayerItem item);
    ~Layer() override;

    Kind kind() const { return m_kind; }
    const QString& rootKey() const { return m_rootKey; }
    bool isRootLayer() const { return m_isRootLayer; }
    bool fromHome() const { return m_fromHome; }
    // A key of its own, never given to another layer during the run.
    int globalKey() const { return m_globalKey; }
    // The key of the text-table entry that names a fixed page ("home", "favorites", ...);
    // empty for a page named by its record.
    QString titleKey() const;
    // The name of the record shown (a playlist, album or artist name, a folder path).
    QString name() const;
    LayerInfo* info() const { return m_info; }
    // The layer's page is a song list (the library, most or recently played, a playlist,
    // an album, an artist or a folder).
    bool showsSongs() const;
    // The artists, albums and playlists roots: a collection page of covers.
    bool showsCollection() const;

    const LayerItem& item() const { return m_item; }
    // A pinned playlist's layer is bound to the playlist of its name once the playlists are
    // read, and again after they are rebuilt.
    void setItem(LayerItem item);
    // The layer shows this very record (identity).
    bool shows(const LayerItem& item) const;
    bool showsRecord(const void* record) const;

    PlaylistPtr playlist() const;

signals:
    void itemChanged();

private:
    const Kind m_kind;
    const QString m_rootKey;
    const bool m_isRootLayer;
    const bool m_fromHome;
    const int m_globalKey;
    LayerItem m_item;
    LayerInfo* m_info;
};

using LayerPtr = std::shared_ptr<Layer>;

// A layer as QML holds it: the page of a route keeps its layer alive until the route's
// closing transition has ended, whatever the manager has forgotten meanwhile.
class LayerRef {
    Q_GADGET
    Q_PROPERTY(vestrel::Layer* layer READ layer)

public:
    LayerRef() = default;
    explicit LayerRef(LayerPtr layer) : m_layer(std::move(layer)) {}

    Layer* layer() const { return m_layer.get(); }
    const LayerPtr& ptr() const { return m_layer; }
    bool operator==(const LayerRef& other) const { return m_layer == other.m_layer; }

private:
    LayerPtr m_layer;
};

// A new layer, owned by the returned pointer and never by QML.
LayerPtr makeLayer(Layer::Kind kind, QString rootKey, bool isRootLayer, bool fromHome, LayerItem item = {});

}  // namespace vestrel
