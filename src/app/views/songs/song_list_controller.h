#pragma once
// The one controller behind every song page (library, most and recently played, a playlist,
// an artist, an album, a music folder): it binds to the source's list and counters, keeps the
// displayed copy (searched and sorted), the selection and the row tap rules, builds the
// right-click menu and the phone song options, and runs the batch queue actions, move to
// top, row moves and the permanent shuffle. Both page forms draw from it.

#include "collections/artist_album_manager.h"
#include "collections/playlist.h"
#include "core/value_notifier.h"
#include "library/folder.h"
#include "library/library.h"
#include "playback/playback_engine.h"
#include "shell/layer.h"
#include "shell/native_menu.h"
#include "views/songs/song_list_rows_model.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <unordered_set>

namespace vestrel {

class Layer;

// What a song page shows. At most one of the four records is set; none and neither
// history flag is the whole library.
struct SongListSource {
    PlaylistPtr playlist;
    ArtistPtr artist;
    AlbumPtr album;
    std::shared_ptr<Folder> folder;
    bool isFrequently = false;
    bool isRecently = false;
    bool isRootLayer = false;
    bool fromHome = false;
    // A plain list handed over by another screen (the selection page of a menu's songs):
    // never reordered, sorted or saved.
    std::optional<SongList> fixedSongs = std::nullopt;
};

// One entry of the right-click menu with the text-table key that names it ("divider" for
// the divider).
struct SongListMenuEntry {
    QString key;
    MenuItem item;
};

class SongListController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(vestrel::Layer* layer READ layer WRITE setLayer NOTIFY boundChanged)
    Q_PROPERTY(vestrel::SongListRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int sortType READ sortType NOTIFY sortTypeChanged)
    Q_PROPERTY(bool reorderable READ reorderable NOTIFY stateChanged)
    Q_PROPERTY(bool isFirstFillPending READ isFirstFillPending NOTIFY stateChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY boundChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY stateChanged)
    Q_PROPERTY(QVariant mainPicture READ mainPicture NOTIFY stateChanged)
    Q_PROPERTY(QString backLabel READ backLabel NOTIFY boundChanged)
    Q_PROPERTY(bool isRootLayer READ isRootLayer NOTIFY boundChanged)
    // The header cover's flight tag (empty for a root list, whose cover does not fly), and
    // hide-others: the parent's root page shows again while this list closes, so the desktop
    // panel draws only its header cover.
    Q_PROPERTY(QString flightTag READ flightTag NOTIFY stateChanged)
    Q_PROPERTY(bool hideOthers READ hideOthers NOTIFY hideOthersChanged)
    Q_PROPERTY(bool isSortable READ isSortable NOTIFY boundChanged)
    Q_PROPERTY(bool showsPlayCount READ showsPlayCount NOTIFY boundChanged)
    Q_PROPERTY(bool offersModifiedSorts READ offersModifiedSorts NOTIFY boundChanged)
    Q_PROPERTY(QString listKind READ listKind NOTIFY boundChanged)
    // What an empty list says instead of its rows (empty: the list has rows, or is not
    // settled yet), and whether it offers to add a folder or connect a server.
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY stateChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY stateChanged)
    Q_PROPERTY(bool offersSourceActions READ offersSourceActions NOTIFY stateChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    Q_PROPERTY(int currentSongIndex READ currentSongIndex NOTIFY currentSongIndexChanged)
    Q_PROPERTY(QString currentSongId READ currentSongId NOTIFY currentSongIndexChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // The step of the current row's sound wave: the playing position in whole wave steps,
    // so the wave moves with the position (in the same frame as the elapsed time) and
    // never draws a frame of its own.
    Q_PROPERTY(int waveStep READ waveStep NOTIFY waveStepChanged)

public:
    // The search applies this long after the last edit; a second tap within the double-tap
    // window plays. Tests shorten both.
    static inline std::chrono::milliseconds searchDebounce{300};
    // One step of the sound wave: the second the elapsed time shows.
    static constexpr std::chrono::milliseconds waveStepLength{1000};
    static inline std::chrono::milliseconds doubleTapWindow{250};

    // QML makes it with no services; C++ hands them over.
    explicit SongListController(QObject* parent = nullptr);
    explicit SongListController(Services& services, QObject* parent = nullptr);
    ~SongListController() override;

    // Binds to a source; the first fill follows on the next event-loop turn.
    void bind(SongListSource source);
    Layer* layer() const { return m_layer; }
    void setLayer(Layer* layer);

    SongListRowsModel* rows() const { return m_rows; }
    const SongList& displayedSongs() const { return m_displayed; }
    SongList& sourceSongs() const;
    const SongListSource& source() const { return m_source; }
    bool isLibrary() const;

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    int sortType() const;
    bool reorderable() const;
    bool isFirstFillPending() const { return m_isFirstFillPending; }
    bool sourceReady() const { return m_sourceReady; }
    QString titleText() const;
    QString countText() const;
    QVariant mainPicture() const;
    QString backLabel() const { return m_backLabel; }
    bool isRootLayer() const { return m_source.isRootLayer; }
    QString flightTag() const;
    bool hideOthers() const { return m_hideOthers; }
    bool isSortable() const { return !m_source.isFrequently && !m_source.isRecently; }
    // Most Played shows each song's play count, except on an Emby source.
    bool showsPlayCount() const;
    bool offersModifiedSorts() const;
    // "library", "frequently", "recently", "playlist", "favorites", "artist", "album", "folder".
    QString listKind() const;
    // An empty list's texts: nothing matched the search; the library has no songs (not
    // while it loads or syncs); the playlist, folder or history has none.
    QString emptyTitle() const;
    QString emptyHint() const;
    bool offersSourceActions() const;
    int selectedCount() const;
    // The displayed row of the current song; -1 without one.
    int currentSongIndex() const;
    QString currentSongId() const;
    bool playing() const;
    int waveStep() const { return m_waveStep; }

    // Refreshes the displayed copy (selection kept).
    Q_INVOKABLE void updateSongList();
    Q_INVOKABLE void resetSelectedAndUpdateSongList();
    bool isSelected(const SongPtr& song) const { return m_selected.contains(song); }
    int lastSelectedIndex() const { return m_lastSelectedIndex; }
    SongList selectedSongs() const;

    // The sort controls: a chosen type (12 runs the permanent shuffle; 11 while 11 is the
    // type draws a new random order) and the desktop column headers (0 title and artist,
    // 1 album, 2 duration), each a cycle of its ascending and descending types.
    Q_INVOKABLE void chooseSortType(int type);
    Q_INVOKABLE void cycleColumnSort(int column);
    // "Play All" and "Shuffle" of the displayed songs; nothing on an empty list.
    Q_INVOKABLE void playAll(bool shuffle);
    Q_INVOKABLE QVariantList sortTypeEntries() const;
    QCoro::Task<> permanentShuffle();

    // Row input of the desktop panel.
    Q_INVOKABLE void tapRow(int row);
    Q_INVOKABLE void popContextMenu(int row);
    // The right-click selection step, and the menu of the current selection for `row`.
    void rightClickRow(int row);
    QList<SongListMenuEntry> contextMenuEntries(int row);

    // The row's hover play button (the song plays next to the current entry) and its star.
    Q_INVOKABLE void singlePlayRow(int row);
    Q_INVOKABLE void toggleFavorite(int row);

    // Row input of the phone page: play from the row, and the song options as a sheet.
    Q_INVOKABLE void playFromRow(int row);
    Q_INVOKABLE void showSongOptions(QObject* context, int row);
    // The phone more sheet: which entries ("select", "sort", "delete") and their actions.
    // The selection page shares this list's selection; it opens with nothing selected.
    Q_INVOKABLE QStringList moreEntries() const;
    // Asks with `sheet` (the more sheet it was chosen from) still open; a yes closes the
    // sheet and deletes the playlist, any other answer leaves the sheet open.
    Q_INVOKABLE void deletePlaylist(QObject* sheet = nullptr);

    // Moves: each acts on the song at the row when the gesture began, and only while the
    // list is still reorderable; a refused save puts the row back.
    Q_INVOKABLE void moveToTop(int row);
    void moveSongToTop(const SongPtr& song);
    Q_INVOKABLE void moveSong(int from, int to);

    // The scroll offset that shows the current song mid-window; -1 when there is nothing to
    // show ("Current song not found" when it is not among the displayed songs).
    Q_INVOKABLE double locateOffset(double windowHeight) const;

    // Clears every selection flag.
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void setRowSelected(int row, bool selected);
    Q_INVOKABLE void toggleRow(int row);
    // Every displayed song is selected (false for an empty list).
    bool allSelected() const;
    Q_INVOKABLE void setAllSelected(bool selected);
    // The selection page's bottom bar on the selected songs: "playNext", "addToQueue",
    // "addToPlaylist", "delete" (a playlist only). Nothing without a selection.
    Q_INVOKABLE void runSelectionAction(const QString& key);

    // The batch queue actions on songs in displayed order.
    static QCoro::Task<> playNow(PlaybackEngine& engine, SongList songs);
    static QCoro::Task<> playNext(PlaybackEngine& engine, SongList songs);
    static QCoro::Task<> addToQueue(PlaybackEngine& engine, SongList songs);

signals:
    void boundChanged();
    void hideOthersChanged();
    void searchTextChanged();
    // The rows now show the songs of another search text: the list starts at the top, so
    // the first matches are in view.
    void newFilterShown();
    void sortTypeChanged();
    void stateChanged();
    void selectionChanged();
    void currentSongIndexChanged();
    void playingChanged();
    void waveStepChanged();
    // QML scrolls the shown list to the top or to a row.
    void scrollToTopRequested();

private:
    void receiveServices() override;
    PlaybackEngine& engine() const { return services().engine(); }
    void unbind();
    void startNewSearchIfNeed();
    bool readSourceReady() const;
    Notifier<int>& sortTypeNotifier() const;
    bool saveSource();
    void setSelectedFlags(const std::function<bool(int row)>& isOn);

    SongListSource m_source;
    mutable SongList m_fixedSongs;
    // The library the page was opened on (a source switch replaces it and drops the pages).
    std::shared_ptr<Library> m_library;
    QPointer<Layer> m_layer;
    SongListRowsModel* m_rows;
    SongList m_displayed;
    std::unordered_set<SongPtr> m_selected;
    int m_lastSelectedIndex = 0;
    QString m_searchText;
    QString m_appliedSearch;
    QString m_backLabel;
    bool m_hideOthers = false;
    bool m_isFirstFillPending = true;
    int m_waveStep = 0;
    bool m_sourceReady = false;
    bool m_bound = false;
    bool m_tappedOnce = false;
    QTimer m_doubleTapTimer;
    QTimer m_searchTimer;
    mutable Notifier<int> m_ownSortType{0};
    Notifier<int> m_ownUpdate{0};
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace vestrel
