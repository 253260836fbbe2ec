/*
 * Works out what a seek bar shows and turns touches on it into seeks. The shown position is the
 * drag value while there is one and the engine's position otherwise. dragTo() and tap() set the
 * drag value from the pointer's x; endDrag() and tap() hand it to seekToDragValue(), which clears
 * it once the engine has finished the seek. Engine signals are passed on as totalChanged and
 * shownChanged.
 */
#include "views/seek_bar_logic.h"

#include "core/path_utils.h"
#include "shell/song_options.h"
#include "songs/metadata_utils.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vestrel {

using std::chrono::milliseconds;

SeekBarLogic::SeekBarLogic(QObject* parent) : QObject(parent), m_engine(songScreensEngine()) {
    connect(&m_engine, &MyAudioHandler::durationChanged, this, [this] {
        emit totalChanged();
        emit shownChanged();
    });
    connect(&m_engine, &MyAudioHandler::positionChanged, this, &SeekBarLogic::shownChanged);
    m_engine.currentSongNotifier.listen(this, [this] {
        emit totalChanged();
        emit shownChanged();
    });
    // shown() returns 0 for an empty queue, so a change of the queue can move the bar without any
    // position signal.
    m_engine.playQueueNotifier.listen(this, [this] { emit shownChanged(); });
}

double SeekBarLogic::positionAt(double x, double width, double padding, double total) {
    const double track = width - 2 * padding;
    // Written as a negated test so that NaN is refused along with zero and negative values, which
    // keeps the division below defined.
    if (!(track > 0) || !(total > 0))
        return 0;
    // With x 60, width 220, padding 10 and total 200000, the track is 200 and the result 50 / 200
    // * 200000 = 50000. A pointer in the padding or beyond it lands on the nearest end.
    return std::clamp((x - padding) / track, 0.0, 1.0) * total;
}

void SeekBarLogic::setWidth(double width) {
    if (width == m_width)
        return;
    m_width = width;
    emit geometryChanged();
}

void SeekBarLogic::setIsMini(bool value) {
    if (value == m_isMini)
        return;
    m_isMini = value;
    emit geometryChanged();
}

void SeekBarLogic::setNarrow(bool value) {
    if (value == m_narrow)
        return;
    m_narrow = value;
    emit geometryChanged();
}

double SeekBarLogic::total() const {
    const SongPtr song = m_engine.currentSongNotifier.value();
    const milliseconds tagged = song ? getDuration(song) : milliseconds(0);
    // Shorter than a microsecond means the tags hold no length.
    const milliseconds length = tagged.count() > 0 ? tagged : m_engine.getCurrentDuration();
    return double(std::max<qint64>(0, length.count()));
}

double SeekBarLogic::shown() const {
    // The drag value goes first, so the bar stays with the pointer while playback moves on beneath
    // it.
    if (m_dragValue)
        return *m_dragValue;
    if (m_engine.playQueue.isEmpty())
        return 0;
    return double(std::max<qint64>(0, m_engine.getPosition().count()));
}

QString SeekBarLogic::shownText() const { return formatDuration(milliseconds(qint64(std::trunc(shown())))); }
QString SeekBarLogic::totalText() const { return formatDuration(milliseconds(qint64(total()))); }

void SeekBarLogic::setPressed(bool value) {
    if (value == m_isPressed)
        return;
    m_isPressed = value;
    emit pressedChanged();
}

void SeekBarLogic::setDragValue(std::optional<double> value) {
    m_dragValue = value;
    emit shownChanged();
}

void SeekBarLogic::seekByTouch(double x) { setDragValue(positionAt(x, m_width, horizontalPadding(), total())); }

void SeekBarLogic::press() {
    if (hasSong())
        setPressed(true);
}

void SeekBarLogic::dragTo(double x) {
    if (!hasSong())
        return;
    seekByTouch(x);
    setPressed(true);
}

// With a drag value the bar stays pressed until the seek is done; without one there is nothing to
// seek to and the press just ends.
void SeekBarLogic::endDrag() {
    if (hasSong() && m_dragValue)
        seekToDragValue();
    else
        setPressed(false);
}

void SeekBarLogic::tap(double x) {
    if (!hasSong())
        return;
    seekByTouch(x);
    seekToDragValue();
}

void SeekBarLogic::verticalDragStarted() {
    setPressed(false);
}

QCoro::Task<> SeekBarLogic::seekToDragValue() {
    const milliseconds target(qint64(std::trunc(m_dragValue.value_or(0))));
    // Each seek takes its own number. If seek 2 starts while seek 1 is still waiting, seek 1
    // resumes with 1 against 2 and leaves the drag value to seek 2.
    const quint64 generation = ++m_seekGeneration;
    QPointer<SeekBarLogic> self(this);
    co_await m_engine.seek(target);
    // A newer touch owns the shown value now.
    if (!self || generation != m_seekGeneration)
        co_return;
    setDragValue(std::nullopt);
    setPressed(false);
}

}  // namespace vestrel
