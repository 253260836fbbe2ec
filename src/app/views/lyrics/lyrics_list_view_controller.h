#pragma once
// Keeps a song's current lyric line at a fixed height of its list (the anchor) while the
// song plays: a jump for the first step and after a rebuild, an animated scroll to a line
// that is off screen, and for a line already on screen a glide, a critically damped spring
// advanced once per displayed frame, with the glide's wave trailing the lines below. A
// user scroll pauses following until the list has rested for `resumeDelay`.
//
// QML builds it inside the lyric list (qml/lyrics/LyricsListView.qml), hands it the
// ListView, the engine and the song, and forwards the list's frames and user scrolls.

#include "playback/playback_engine.h"
#include "playback/song_handle.h"
#include "views/lyrics/lyric_glide_wave.h"
#include "views/lyrics/lyric_list_port.h"
#include "views/lyrics/lyrics_list_model.h"

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vestrel {

class LyricsListViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vestrel::PlaybackEngine* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(vestrel::SongHandle song READ song WRITE setSong NOTIFY songChanged)
    Q_PROPERTY(QQuickItem* list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(bool large READ large WRITE setLarge NOTIFY largeChanged)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY layoutChanged)
    Q_PROPERTY(double anchor READ anchorFraction NOTIFY largeChanged)
    Q_PROPERTY(double topSpacerHeight READ topSpacerHeight NOTIFY layoutChanged)
    Q_PROPERTY(double bottomSpacerHeight READ bottomSpacerHeight NOTIFY layoutChanged)
    Q_PROPERTY(vestrel::LyricsListModel* model READ model CONSTANT)
    Q_PROPERTY(vestrel::LyricGlideWave* wave READ wave CONSTANT)
    Q_PROPERTY(bool wordTimed READ wordTimed NOTIFY songChanged)
    Q_PROPERTY(bool tickerRunning READ tickerRunning NOTIFY tickerRunningChanged)
    Q_PROPERTY(double fontSizeOffset READ fontSizeOffset NOTIFY fontChanged)
    Q_PROPERTY(int fontWeight READ fontWeight NOTIFY fontChanged)

public:
    using milliseconds = std::chrono::milliseconds;

    // After a user scroll, the list must rest this long before it follows again.
    static inline milliseconds resumeDelay{2000};
    // After the spring stops, the lagging lines get this long to catch up.
    static inline milliseconds waveTrail{700};
    static constexpr double kMaxStep = 0.032;  // seconds
    static constexpr double kStiffness = 121;  // critically damped: damping 2 * sqrt(121)
    static constexpr double kDamping = 22;

    explicit LyricsListViewController(QObject* parent = nullptr);
    ~LyricsListViewController() override;

    // ----- Wiring (QML sets the first three; tests set the sources and port directly) -----
    PlaybackEngine* engine() const { return m_engine; }
    void setEngine(PlaybackEngine* engine);
    const SongHandle& song() const { return m_song; }
    // Another song starts a fresh follow state, as a new list would.
    void setSong(const SongHandle& song);
    QQuickItem* list() const { return m_listItem; }
    void setList(QQuickItem* list);
    // The current line and loading flag come from here instead of an engine.
    void setSources(const Notifier<int>* currentIndex, std::function<bool()> isTrackLoading);
    void setPort(LyricListPort* port);
    void setLines(std::shared_ptr<const ParsedLyrics> lyrics);

    bool large() const { return m_large; }
    void setLarge(bool large);
    double viewportHeight() const { return m_viewportHeight; }
    void setViewportHeight(double height);
    double topSpacerHeight() const { return m_viewportHeight * anchorFraction(); }
    double bottomSpacerHeight() const { return m_viewportHeight * (m_large ? 0.65 : 0.45); }
    LyricsListModel* model() { return &m_model; }
    LyricGlideWave* wave() { return &m_wave; }
    bool wordTimed() const { return m_model.wordTimed(); }
    bool tickerRunning() const { return m_tickerRunning; }
    double fontSizeOffset() const;
    int fontWeight() const;

    double anchorFraction() const { return m_large ? 0.25 : 0.4; }
    bool waveEnabled() const;

    // ----- Following -----
    // One follow step toward the current line.
    Q_INVOKABLE void scroll2CurrentIndex();
    // The list was built and drawn: snap to the current line when there is one.
    Q_INVOKABLE void afterBuild();
    // Runs afterBuild once the window has shown its next frame.
    Q_INVOKABLE void afterNextFrame();
    // The list's user-scroll state: true while dragged, flung or wheeled.
    Q_INVOKABLE void userScrollChanged(bool scrolling);
    // A displayed frame while the ticker runs.
    Q_INVOKABLE void frame();
    void startGlide(int target);
    void glideTick(double elapsedMs);
    void endWave();
    // The application came back (true) or went away (false).
    void applicationResumed(bool resumed);

    // ----- For the line views -----
    // Font sizes and padding for the window size. The layout and the font offset come in as
    // arguments (`large`, `offset`), so a line's binding follows their changes.
    Q_INVOKABLE QVariantMap metrics(double windowWidth, double windowHeight, bool large, double offset) const;
    // Text alignment ("textAlignment") and scaling origin ("scaleOrigin") of a line side.
    Q_INVOKABLE QVariantMap alignment(int lyricAlign, bool large) const;
    // Seeks so that the line becomes current, with the song's lyric offset applied.
    Q_INVOKABLE void seekToLine(int lineIndex);
    // Where a tap on the line seeks to, in milliseconds of the song.
    qint64 seekTargetFor(int lineIndex) const;
    // The song's lyric offset in milliseconds (0 without a song).
    int lyricsOffsetMs() const;
    const std::vector<LyricLine>& lines() const { return m_model.lines(); }

    // ----- Inspection (tests) -----
    bool userScrolling() const { return m_userScrolling; }
    bool gliding() const { return m_gliding; }
    bool jumpNext() const { return m_jumpNext; }
    double velocity() const { return m_velocity; }
    double glideOffset() const { return m_glideOffset; }
    int stuckTicks() const { return m_stuckTicks; }
    int glideTarget() const { return m_glideTarget; }
    bool fallbackScrollIssued() const { return m_fallbackScrollIssued; }

signals:
    void engineChanged();
    void songChanged();
    void listChanged();
    void largeChanged();
    void layoutChanged();
    void tickerRunningChanged();
    void fontChanged();

private:
    void subscribe();
    void unsubscribe();
    void resetFollowState();
    void setTickerRunning(bool running);
    int currentIndex() const;
    bool trackLoading() const;
    bool isAttached() const;

    LyricsListModel m_model;
    SongHandle m_song;
    QPointer<PlaybackEngine> m_engine;
    QPointer<QQuickItem> m_listItem;
    std::unique_ptr<LyricListPort> m_ownPort;
    LyricListPort* m_port = nullptr;
    const Notifier<int>* m_currentIndex = nullptr;
    std::function<bool()> m_isTrackLoading;
    QMetaObject::Connection m_subscription;
    QList<QMetaObject::Connection> m_engineConnections;
    bool m_large = false;
    bool m_tickerRunning = false;
    QElapsedTimer m_tickerClock;

    bool m_userScrolling = false;
    bool m_jumpNext = true;
    std::unique_ptr<QTimer> m_resumeTimer;
    LyricGlideWave m_wave;
    int m_glideTarget = -1;
    bool m_gliding = false;
    bool m_fallbackScrollIssued = false;
    double m_velocity = 0;
    double m_glideOffset = 0;
    std::optional<double> m_lastTickTime;  // milliseconds
    double m_lastGlideTime = 0;
    double m_lastDistance = 0;
    int m_stuckTicks = 0;
    double m_viewportHeight = 0;
};

}  // namespace vestrel
