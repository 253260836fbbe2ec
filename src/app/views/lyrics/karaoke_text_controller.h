#pragma once
// The word-by-word fill of the active line of word-timed lyrics: a local playback position
// that advances with the displayed frames while the engine plays (and stands still while
// it is paused), taken again from the player after every seek and every change of the
// active lines; the words laid out in rows, and how far each one is sung.

#include "views/lyrics/lyrics_list_view_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>

#include <chrono>

namespace vestrel {

class KaraokeTextController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(vestrel::LyricsListViewController* listState READ listState WRITE setListState NOTIFY layoutChanged)
    Q_PROPERTY(int lineIndex READ lineIndex WRITE setLineIndex NOTIFY layoutChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY layoutChanged)
    Q_PROPERTY(int fontWeight READ fontWeight WRITE setFontWeight NOTIFY layoutChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY layoutChanged)
    Q_PROPERTY(double maxWidth READ maxWidth WRITE setMaxWidth NOTIFY layoutChanged)
    Q_PROPERTY(int textAlignment READ textAlignment WRITE setTextAlignment NOTIFY layoutChanged)
    // Each word: text, x, y, width.
    Q_PROPERTY(QVariantList tokens READ tokens NOTIFY layoutChanged)
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY layoutChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY layoutChanged)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY layoutChanged)
    // Milliseconds of the song, the local position the fill is drawn for.
    Q_PROPERTY(double position READ positionMs NOTIFY positionChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // Some word of the line is not fully sung yet at the local position: the fill still
    // moves. Once the last word is full nothing changes until a seek or a new line.
    Q_PROPERTY(bool filling READ filling NOTIFY fillingChanged)

public:
    using microseconds = std::chrono::microseconds;

    explicit KaraokeTextController(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    LyricsListViewController* listState() const { return m_listState; }
    void setListState(LyricsListViewController* state);
    int lineIndex() const { return m_lineIndex; }
    void setLineIndex(int index);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size);
    int fontWeight() const { return m_font.weight(); }
    void setFontWeight(int weight);
    QString fontFamily() const { return m_font.family(); }
    void setFontFamily(const QString& family);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);
    int textAlignment() const { return m_textAlignment; }
    void setTextAlignment(int alignment);

    QVariantList tokens() const { return m_tokens; }
    double contentWidth() const { return m_contentWidth; }
    double contentHeight() const { return m_contentHeight; }
    double rowHeight() const { return m_rowHeight; }
    double positionMs() const { return double(m_position.count()) / 1000.0; }
    bool playing() const { return m_playing; }
    bool filling() const { return m_filling; }

    // The player's position becomes the local one.
    void resync();
    // A displayed frame: the local position advances by the wall time since the last one.
    Q_INVOKABLE void advance();
    void advanceBy(microseconds elapsed);
    // The sung fraction of word `token` at the local position plus the song's lyric offset.
    Q_INVOKABLE double progress(int token) const;
    // The same at the local position `positionMs` (QML passes `position`, so that the fill
    // follows it).
    Q_INVOKABLE double progressAt(int token, double positionMs) const;

signals:
    void layoutChanged();
    void positionChanged();
    void playingChanged();
    void fillingChanged();

private:
    void relayout();
    void setPlaying(bool playing);
    void updateFilling();
    const LyricLine* line() const;

    QPointer<LyricsListViewController> m_listState;
    QList<QMetaObject::Connection> m_connections;
    int m_lineIndex = -1;
    double m_fontSize = 16;
    QFont m_font;
    double m_maxWidth = 0;
    int m_textAlignment = Qt::AlignLeft;
    bool m_complete = false;
    QVariantList m_tokens;
    double m_contentWidth = 0;
    double m_contentHeight = 0;
    double m_rowHeight = 0;
    bool m_playing = false;
    bool m_filling = false;

    microseconds m_position{0};
    QElapsedTimer m_lastTickAt;
};

}  // namespace vestrel
