#pragma once
// The rules of the lyrics pages: the layer's open flag, the phone page's compact form and
// drag-to-close gesture, the desktop page's measures and its chrome that hides while the
// pointer rests, and the actions both pages share (font size steps, the song's lyric
// offset, the font weight, the more and adjust sheets).

#include "playback/playback_engine.h"
#include "playback/song_handle.h"
#include "views/view_services.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <chrono>

namespace vestrel {

// ----- Pure rules (tables in the tests) -----

// The phone page moves its cover into a small header when H - 400 < 0.85 W.
bool isCompactLyricsPage(double windowWidth, double windowHeight);

// The desktop page for the window width and the content height (height less the insets).
struct LandscapeLyricsMeasures {
    double coverSize = 0;  // min(0.3 W, 0.6 Hc)
    bool large = false;    // Hc >= 600: information and controls under the cover
    // The font-size buttons stand one above the other in the empty strip right of the lyric
    // column (0.05 W wide), centred on it, where they cover no lyric line.
    double buttonsCenterX = 0;  // 0.975 W
};
LandscapeLyricsMeasures landscapeLyricsMeasures(double width, double contentHeight);

// The font-size offset after a step: +2 without limit; -2 only while the offset is at
// least -2 (so -4 is the smallest). None when the step changes nothing.
double increasedFontSizeOffset(double offset);
std::optional<double> decreasedFontSizeOffset(double offset);
// Shortest decimal form with at least one digit after the point: 2.0, -4.0, 0.1, -1.25.
QString shortestDecimal(double value);
// The song's lyric offset in seconds: "0.0 s", "-1.2 s".
QString lyricsOffsetText(int offsetMs);
// The weight slider: 9 positions for 100 ... 900.
int fontWeightForPosition(double position);
double positionForFontWeight(int weight);

// ----- The layer -----

// Lives as long as a lyrics page layer: the lyrics page counts as open while at least one
// exists; the hover and focus colours are refreshed 600 ms after the next frame once it is
// made and once it is gone.
class LyricsPageLayerController : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    static inline std::chrono::milliseconds hoverRefreshDelay{600};

    explicit LyricsPageLayerController(QObject* parent = nullptr);
    ~LyricsPageLayerController() override;

    // The layer's route was popped: the page no longer counts as open, though it still
    // draws its closing transition.
    Q_INVOKABLE void closing();

private:
    bool m_closed = false;
};

// ----- The phone page's drag to close -----

class LyricsPageDrag : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double dragOffset READ dragOffset NOTIFY dragOffsetChanged)
    Q_PROPERTY(bool dragEnabled READ dragEnabled NOTIFY dragEnabledChanged)
    Q_PROPERTY(int offsetAnimationMs READ offsetAnimationMs NOTIFY dragOffsetChanged)

public:
    static inline std::chrono::milliseconds enableDelay{500};
    static inline std::chrono::milliseconds settleDelay{250};
    static constexpr int kReturnMs = 250;
    static constexpr double kCloseVelocity = 500;

    explicit LyricsPageDrag(QObject* parent = nullptr);

    double dragOffset() const { return m_dragOffset; }
    bool dragEnabled() const { return m_dragEnabled; }
    int offsetAnimationMs() const { return m_offsetAnimationMs; }

    // The page was built: drags are taken from 500 ms after its first frame.
    Q_INVOKABLE void pageBuilt();
    // The gesture; `windowHeight` bounds the offset, `velocity` is downwards in px/s.
    Q_INVOKABLE void dragStarted();
    Q_INVOKABLE void dragUpdated(double deltaY, double windowHeight);
    Q_INVOKABLE void dragEnded(double velocity, double windowHeight);
    Q_INVOKABLE void dragCancelled();

signals:
    void dragOffsetChanged();
    void dragEnabledChanged();
    void revealRoutesBelow();
    void concealRoutesBelow();
    void closeRequested();

private:
    void setOffset(double offset, int animationMs);

    double m_dragOffset = 0;
    bool m_dragEnabled = false;
    int m_offsetAnimationMs = 0;
    QTimer m_enableTimer;
    QTimer m_settleTimer;
};

// ----- The desktop page's chrome -----

// The title bar, the font-size buttons and the pointer hide 5 s after the last pointer
// movement over the page (or the last rebuild) and come back on the next movement.
class LyricsPageChrome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool chromeHidden READ chromeHidden NOTIFY chromeHiddenChanged)

public:
    static inline std::chrono::milliseconds hideDelay{5000};

    explicit LyricsPageChrome(QObject* parent = nullptr);

    bool chromeHidden() const { return m_hidden; }
    // A rebuild: the count starts again, hidden chrome stays hidden.
    Q_INVOKABLE void restart();
    Q_INVOKABLE void pointerMoved();
    Q_INVOKABLE static QVariantMap measures(double width, double contentHeight);

signals:
    void chromeHiddenChanged();

private:
    void setHidden(bool hidden);

    bool m_hidden = false;
    QTimer m_timer;
};

// ----- What both pages do -----

class LyricsPageActions : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(vestrel::PlaybackEngine* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(bool hasSong READ hasSong NOTIFY songChanged)
    Q_PROPERTY(vestrel::SongHandle song READ song NOTIFY songChanged)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    Q_PROPERTY(QString artistLine READ artistLine NOTIFY songChanged)
    Q_PROPERTY(QVariant picture READ picture NOTIFY songChanged)
    Q_PROPERTY(QString fontSizeText READ fontSizeText NOTIFY fontChanged)
    Q_PROPERTY(double fontWeightPosition READ fontWeightPosition NOTIFY fontChanged)
    Q_PROPERTY(QString offsetText READ offsetText NOTIFY offsetChanged)
    Q_PROPERTY(bool offsetBusy READ offsetBusy NOTIFY offsetChanged)

public:
    // The sheets' QML.
    static const QUrl kMoreSheet;
    static const QUrl kAdjustSheet;
    static constexpr int kOffsetStepMs = 100;

    // QML makes it with no services; C++ hands them over.
    explicit LyricsPageActions(QObject* parent = nullptr);
    explicit LyricsPageActions(Services& services, QObject* parent = nullptr);

    PlaybackEngine* engine() const { return m_engine; }
    void setEngine(PlaybackEngine* engine);
    SongPtr currentSong() const;
    bool hasSong() const { return currentSong() != nullptr; }
    SongHandle song() const { return SongHandle(currentSong()); }
    // The display title (empty without a song).
    QString title() const { return song().title(); }
    // Display artist, " - ", display album.
    QString artistLine() const;
    // A CoverPictureHandle of the song's picture (none without a song).
    QVariant picture() const;
    QString fontSizeText() const;
    double fontWeightPosition() const;
    QString offsetText() const;
    bool offsetBusy() const { return m_offsetBusy; }

    Q_INVOKABLE static bool isCompact(double width, double height) { return isCompactLyricsPage(width, height); }
    Q_INVOKABLE static void increaseFontSize();
    Q_INVOKABLE static void decreaseFontSize();
    // Sets the weight of the nearest slider position and saves the settings.
    Q_INVOKABLE static void setFontWeightPosition(double position);
    // Adds `direction` x 100 ms to the song's offset and stores it; presses before the
    // store has finished are ignored.
    Q_INVOKABLE void changeLyricsOffset(int direction);
    Q_INVOKABLE void openMoreSheet();
    Q_INVOKABLE void openAdjustSheet();
    Q_INVOKABLE void addToPlaylist();
    Q_INVOKABLE void showSongInfo();

signals:
    void engineChanged();
    void songChanged();
    void fontChanged();
    void offsetChanged();

private:
    QCoro::Task<> storeOffset(SongPtr song);
    void openSheet(const QUrl& content);

    QPointer<PlaybackEngine> m_engine;
    QMetaObject::Connection m_songConnection;
    bool m_offsetBusy = false;
};

}  // namespace vestrel
