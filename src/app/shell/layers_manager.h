#pragma once
// The layers of the content area: the root layers created so far (by key, in the order they
// were made), which root is current, the stack of detail pages on each root, the page-visible
// flags of the roots, and the background of what is showing. One manager serves the whole
// run (`layersManager()`, the QML singleton `LayersManager`).
//
// A root's detail stack and the routes its nested navigator shows always agree: a push puts
// one page on top, a pop takes exactly the page on top away, and the navigator, asked to
// follow, shows the stack as it is when it looks.

#include "collections/playlist.h"
#include "core/value_notifier.h"
#include "shell/layer.h"
#include "shell/navigator_key.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

// What the layers manager asks of parts that are wired in at start-up; every slot left empty
// counts as "no such part".
struct LayersHooks {
    // Playback engine: the picture of the current song; none when nothing plays.
    std::function<CoverPicturePtr()> currentSongPicture;
    // Picture loader: the picture's average colour, loading the picture first when needed;
    // grey without one. Empty: the colour the record already holds, else grey.
    std::function<QCoro::Task<QColor>(CoverPicturePtr picture)> computeColor;
    // Colour manager: the page background is now `picture` with its colour `color`; with
    // `recolor` (the vivid main theme) the search field, button, divider and selected item
    // colours follow it.
    std::function<void(const CoverPicturePtr& picture, const QColor& color, bool recolor)> setPageBackground;
};

LayersHooks& layersHooks();

// The colour of a picture through the `computeColor` slot; without the slot the colour the
// record holds, else grey.
QCoro::Task<QColor> colorOf(CoverPicturePtr picture);

// The page-visible flags: true while the root's own page (for the About flag, the About
// page) is not covered by a detail page. Updated after the next frame.
Notifier<bool>& homeVisibleNotifier();
Notifier<bool>& artistsVisibleNotifier();
Notifier<bool>& albumsVisibleNotifier();
Notifier<bool>& foldersVisibleNotifier();
Notifier<bool>& playlistsVisibleNotifier();
Notifier<bool>& settingsVisibleNotifier();
Notifier<bool>& aboutVisibleNotifier();
// The key of the sidebar entry that is highlighted: the current root's key.
Notifier<QString>& sidebarHighlightLabel();

// The root layers in the order they were made, for the frame that stacks them: a list
// model (role `layer`) that inserts and removes rows, so the pages of the other roots stay
// built.
class RootLayerModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    const QList<LayerPtr>& layers() const { return m_layers; }
    // The root layer of `key`, or null.
    LayerPtr find(const QString& key) const;
    bool contains(const LayerPtr& layer) const { return m_layers.contains(layer); }
    void append(const LayerPtr& layer);
    void remove(const LayerPtr& layer);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<LayerPtr> m_layers;
};

class LayersManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(vestrel::Layer* currentRootLayer READ currentRootLayerObject NOTIFY currentRootLayerChanged)
    Q_PROPERTY(QAbstractListModel* rootLayers READ rootLayersModel CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* layersVersionNotifier READ layersVersionNotifierObject CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* backgroundVersionNotifier READ backgroundVersionNotifierObject CONSTANT)
    Q_PROPERTY(vestrel::ValueNotifier* sidebarHighlightLabel READ sidebarHighlightLabelObject CONSTANT)

public:
    // pushDetailIfNeed waits this long before it closes the page shown and again before it
    // opens the new one; removeLayerIfNeed of a playlist completes this long after its work.
    // Tests shorten them.
    static inline std::chrono::milliseconds pushDetailIfNeedDelay{500};
    static inline std::chrono::milliseconds removeLayerDelay{500};

    // Follows `playlists`: a pinned root whose playlist is gone when they are read falls
    // back to "songs". (Not default-constructible, so that QML takes the one instance.)
    explicit LayersManager(PlaylistManager& playlists, QObject* parent = nullptr);
    ~LayersManager() override;

    static LayersManager* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // The root layers made so far, in insertion order, each under its key (`rootKey`).
    RootLayerModel rootLayerMap;
    // The detail on top of each root, and what lies under each detail (its root, or the
    // detail that was on top when it was pushed).
    QHash<const Layer*, LayerPtr> detailLayerMap;
    QHash<const Layer*, LayerPtr> parentLayerMap;
    // None until the first switch and after clearAll.
    LayerPtr currentRootLayer;
    // Raised each time the vivid background has been recomputed, and each time the current
    // root changes or root layers are dropped.
    Notifier<int> backgroundVersionNotifier{0};
    Notifier<int> layersVersionNotifier{0};

    // The root layer of a key, made on first use. A key that is not one of the nine page
    // names is a pinned playlist ("_" and its name). Null for a pinned key whose playlist
    // does not exist once the playlists are read; before that the layer is made unbound and
    // bound (or dropped) when they are.
    LayerPtr getRootLayer(const QString& key);
    // The root layer of a key when it exists, without making it.
    LayerPtr rootLayer(const QString& key) const { return rootLayerMap.find(key); }

    // Makes a root current; a pinned key whose playlist is gone falls back to "songs" and
    // the sidebar's stored start page is repaired when it named that key.
    Q_INVOKABLE void switchRootLayer(const QString& key);
    // Opens a detail page on the root of `key` ("artists", "albums", "folders", "home",
    // "playlists"; any other key means "settings"). The item must fit the key: an artist,
    // an album, a folder, an album or playlist on "home", a playlist, or for settings
    // "about", "license" or "font_picker". Nothing in the big-picture form.
    QCoro::Task<> pushDetail(QString key, LayerItem item);
    // Shows an artist on "artists" or an album on "albums" unless it shows there already:
    // waits, closes the page shown (waiting again when there was one) and opens the new one.
    QCoro::Task<> pushDetailIfNeed(LayerItem item);
    // Closes the detail on top of the root of `key`, and the route with it unless
    // `executePop` is false (the navigator popped already, or the root is about to go).
    // False when the root does not exist or has no detail.
    QCoro::Task<bool> popDetail(QString key, bool executePop = true);
    // Recomputes the backgrounds of what is showing: the layers under the current detail,
    // then the page on top, which becomes the page background.
    QCoro::Task<> updateBackground();
    // A playlist is being deleted: its page on "playlists" closes and its pinned root goes
    // ("songs" becomes current when it was). Completes a little later.
    QCoro::Task<> removeLayerIfNeed(PlaylistPtr playlist);
    // A music folder was removed: its page on "folders" closes.
    void removeLayerIfNeed(const Folder& folder);
    // Before the data changes: closes the data pages without their routes and drops every
    // root but "settings".
    void clearDataLayers();
    // Before artists and albums are rebuilt: drops their roots and pages.
    void clearArtistAlbum();
    // Entering the big-picture form: drops everything; the settings pages close with their
    // routes.
    QCoro::Task<> clearAll();

    // The details of a root, bottom first.
    QList<LayerPtr> detailStackOf(const Layer* root) const;
    // The navigator key and page-visible flag of a root key; null for the roots without
    // detail pages.
    static NavigatorKey* navigatorKeyOf(const QString& rootKey);
    static Notifier<bool>* visibleNotifierOf(const QString& rootKey);

    // For QML.
    // The details of a root as the routes hold them (LayerRef values), bottom first.
    Q_INVOKABLE QVariantList detailStack(vestrel::Layer* root) const;
    Q_INVOKABLE vestrel::NavigatorKey* navigatorKey(const QString& rootKey) const { return navigatorKeyOf(rootKey); }
    // Process-wide values: handed to QML without passing their ownership.
    Q_INVOKABLE vestrel::ValueNotifier* visibleNotifier(const QString& rootKey) const;
    // A detail page's back button: popDetail of its root, without waiting.
    Q_INVOKABLE void closeDetail(const QString& rootKey);
    // The settings pages open "about", "license" or "font_picker" this way.
    Q_INVOKABLE void openSettingsDetail(const QString& item);
    // The navigator closed the top route itself (a user gesture): the manager forgets the
    // page without popping again.
    Q_INVOKABLE void detailRoutePoppedByUser(const QString& rootKey);

signals:
    void currentRootLayerChanged();

private:
    Layer* currentRootLayerObject() const { return currentRootLayer.get(); }
    QAbstractListModel* rootLayersModel() { return &rootLayerMap; }
    ValueNotifier* layersVersionNotifierObject() { return &layersVersionNotifier; }
    ValueNotifier* backgroundVersionNotifierObject() { return &backgroundVersionNotifier; }
    ValueNotifier* sidebarHighlightLabelObject() { return &sidebarHighlightLabel(); }

    void raiseLayersVersion();
    void setCurrentRoot(const LayerPtr& layer, const QString& key);
    // Forgets a root with every detail on it.
    void dropRoot(const LayerPtr& root);
    // After a clearing: a current root that was dropped is made afresh, so the content
    // area never goes blank.
    void recreateCurrentRootIfDropped();
    // Closes the pages of the root of `key` that show `record`: the one on top through
    // popDetail, any below it at once.
    void closeDetailsShowing(const QString& key, const void* record);
    // Binds the pinned roots to the playlists just read and drops those whose playlist is
    // gone.
    void checkPinnedLayers();

    PlaylistManager& m_playlists;
    // The page-visible flags as the stacks are now, after the next frame.
    void scheduleVisibleFlags();
    void refreshVisibleFlags();
};

// The process-wide manager, made on first use.
LayersManager& layersManager();

}  // namespace vestrel
