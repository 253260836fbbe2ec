#pragma once
// What every transport area (the play bars, the desktop bottom control, the queue views)
// shows of the playback engine and what its buttons ask of it: the current song's texts,
// picture and favourite flag (following tag edits and favourite changes), the playing
// flag, the play mode and whether the queue is empty, with the rules of the buttons and
// bars. QML makes one per control; it drives the song screens' engine.

#include "playback/playback_engine.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QVariant>

namespace vestrel {

class TransportController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool hasSong READ hasSong NOTIFY songChanged)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY songChanged)
    // Display artist " - " display album (also for no song).
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY songChanged)
    // Display title " - " display artist: the phone bar's scrolling text.
    Q_PROPERTY(QString titleAndArtist READ titleAndArtist NOTIFY songChanged)
    // A CoverPictureHandle of the current song, undefined without one.
    Q_PROPERTY(QVariant picture READ picture NOTIFY songChanged)
    Q_PROPERTY(bool favorite READ favorite NOTIFY songChanged)
    // The identity of the current song object (0 for none), as a number QML knows: user
    // space addresses fit a double's 53 bits exactly.
    Q_PROPERTY(double songKey READ songKey NOTIFY songChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(int playMode READ playMode NOTIFY playModeChanged)
    Q_PROPERTY(bool queueEmpty READ queueEmpty NOTIFY queueChanged)
    // The big-picture form shows (its play button takes the keyboard focus when made).
    Q_PROPERTY(bool bigPicture READ bigPicture CONSTANT)
    Q_PROPERTY(bool lyricsPageOpen READ lyricsPageOpen NOTIFY lyricsPageOpenChanged)

public:
    // The queue panel takes this share of the window width, but at least kMinPanelWidth.
    static constexpr double kPanelWidthShare = 0.2;
    static constexpr double kMinPanelWidth = 350;
    // The big-picture bar shows its transport buttons only when offered more than this.
    static constexpr double kBigBarButtonsMinWidth = 450;

    // QML makes it with no services; C++ hands them over.
    explicit TransportController(QObject* parent = nullptr);
    explicit TransportController(Services& services, QObject* parent = nullptr);

    PlaybackEngine& engine() const { return services().engine(); }

    bool hasSong() const { return m_song != nullptr; }
    QString title() const;
    QString artist() const;
    QString subtitle() const;
    QString titleAndArtist() const;
    QVariant picture() const;
    bool favorite() const;
    double songKey() const { return double(quintptr(m_song.get())); }
    bool playing() const { return engine().isPlayingNotifier().value(); }
    int playMode() const { return engine().playModeNotifier().value(); }
    bool queueEmpty() const { return engine().playQueue().isEmpty(); }
    bool bigPicture() const;
    bool lyricsPageOpen() const;

    Q_INVOKABLE void togglePlay() { engine().togglePlay(); }
    Q_INVOKABLE void skipPrevious();
    Q_INVOKABLE void skipNext();
    // The play-mode chooser's choice (the chooser opens only over a non-empty queue).
    Q_INVOKABLE void changePlayMode(int mode);
    // The play-mode button: opens the chooser, then switches to the chosen mode; nothing
    // over an empty queue.
    Q_INVOKABLE void showPlayModeChooser();
    Q_INVOKABLE void toggleFavorite();
    // The song tile, the big bar and the phone bar: opens the lyrics page unless the queue
    // is empty. True when it asked for the page.
    Q_INVOKABLE bool openLyricsPage();
    // The desktop-lyrics button: only tells that the feature is gone.
    Q_INVOKABLE void showDesktopLyricsRemoved();

    Q_INVOKABLE static double queuePanelWidth(double windowWidth);
    Q_INVOKABLE static bool bigBarShowsButtons(double offeredWidth) { return offeredWidth > kBigBarButtonsMinWidth; }

signals:
    void songChanged();
    void playingChanged();
    void playModeChanged();
    void queueChanged();
    void lyricsPageOpenChanged();

private:
    void receiveServices() override;
    void followSong();

    SongPtr m_song;
    QMetaObject::Connection m_editConnection;
    QMetaObject::Connection m_favoriteConnection;
};

}  // namespace vestrel
