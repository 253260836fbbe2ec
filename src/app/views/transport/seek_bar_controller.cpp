/*
 * Derives what the seek bar shows from the engine's state and the current touch, and turns the end
 * of a touch into one seek. While m_dragValue is set it takes the place of the engine's position,
 * in the time text and on the track alike. A drag sets it through dragTo() and endDrag() seeks to
 * it; tap() does both at once. seekToDragValue() clears it after the engine has finished, unless a
 * later seek has begun. Engine and geometry signals are passed on as change signals for the
 * derived properties.
 */
#include "views/transport/seek_bar_controller.h"

#include "core/path_utils.h"
#include "shell/song_options.h"
#include "songs/metadata_utils.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vestrel {

using std::chrono::milliseconds;

SeekBarController::SeekBarController(QObject* parent) : QObject(parent) {}

SeekBarController::SeekBarController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    receiveServices();
}

void SeekBarController::receiveServices() {
    // The length can come from the engine when the song has none, so a new duration changes the
    // total too.
    connect(&engine(), &PlaybackEngine::durationChanged, this, [this] {
        emit totalChanged();
        emit shownChanged();
    });
    connect(&engine(), &PlaybackEngine::positionChanged, this, &SeekBarController::shownChanged);
    engine().currentSongNotifier().listen(this, [this] {
        emit totalChanged();
        emit shownChanged();
    });
    // shown() is 0 for an empty queue, so the queue itself can change the position shown.
    engine().playQueueNotifier().listen(this, [this] { emit shownChanged(); });
    // The track's position depends on its width and on touching.
    connect(this, &SeekBarController::geometryChanged, this, &SeekBarController::shownChanged);
    connect(this, &SeekBarController::pressedChanged, this, &SeekBarController::shownChanged);
}

double SeekBarController::positionAt(double x, double width, double padding, double total) {
    // With width 490, padding 45 and a total of 200000, the track is 400 wide: x = 145 gives a
    // quarter, 50000, and x = 20 clamps to 0. The negated tests also turn away NaN, and they keep
    // the division from meeting a zero track.
    const double track = width - 2 * padding;
    if (!(track > 0) || !(total > 0))
        return 0;
    return std::clamp((x - padding) / track, 0.0, 1.0) * total;
}

void SeekBarController::setWidth(double width) {
    if (width == m_width)
        return;
    m_width = width;
    emit geometryChanged();
}

void SeekBarController::setIsMini(bool value) {
    if (value == m_isMini)
        return;
    m_isMini = value;
    emit geometryChanged();
}

void SeekBarController::setNarrow(bool value) {
    if (value == m_narrow)
        return;
    m_narrow = value;
    emit geometryChanged();
}

double SeekBarController::total() const {
    const SongPtr song = engine().currentSongNotifier().value();
    const milliseconds tagged = song ? getDuration(song) : milliseconds(0);
    // Shorter than a microsecond means the tags hold no length.
    const milliseconds length = tagged.count() > 0 ? tagged : engine().getCurrentDuration();
    return double(std::max<qint64>(0, length.count()));
}

double SeekBarController::shown() const {
    if (m_dragValue)
        return *m_dragValue;
    if (engine().playQueue().isEmpty())
        return 0;
    return double(std::max<qint64>(0, engine().getPosition().count()));
}

double SeekBarController::trackPositionFor(double shown, double total, double trackWidth, bool touched) {
    // The quotient is the pixels moved per second. On a 400 pixel track, 200000 ms gives 2, so
    // 61900 is drawn as 61000; 60000 ms gives about 6.7, so the exact position is drawn. A total
    // of zero returns before the division.
    if (touched || total <= 0 || trackWidth <= 0 || trackWidth * 1000 / total > kSecondStepPixels)
        return shown;
    return std::floor(shown / 1000) * 1000;
}

double SeekBarController::trackShown() const {
    // The drag value counts as touching too, so the thumb stays exactly at the chosen point while
    // its seek is pending.
    return trackPositionFor(shown(), total(), m_width - 2 * horizontalPadding(), m_isPressed || m_dragValue);
}

QString SeekBarController::shownText() const { return formatDuration(milliseconds(qint64(std::trunc(shown())))); }
QString SeekBarController::totalText() const { return formatDuration(milliseconds(qint64(total()))); }

void SeekBarController::setPressed(bool value) {
    if (value == m_isPressed)
        return;
    m_isPressed = value;
    emit pressedChanged();
}

void SeekBarController::setDragValue(std::optional<double> value) {
    m_dragValue = value;
    emit shownChanged();
}

void SeekBarController::seekByTouch(double x) { setDragValue(positionAt(x, m_width, horizontalPadding(), total())); }

void SeekBarController::press() {
    if (hasSong())
        setPressed(true);
}

void SeekBarController::dragTo(double x) {
    if (!hasSong())
        return;
    seekByTouch(x);
    setPressed(true);
}

void SeekBarController::endDrag() {
    // A press that never set a drag value has no target, so only the pressed state ends.
    if (hasSong() && m_dragValue)
        seekToDragValue();
    else
        setPressed(false);
}

void SeekBarController::tap(double x) {
    if (!hasSong())
        return;
    // Sets the drag value first, since the seek takes its target from there.
    seekByTouch(x);
    seekToDragValue();
}

void SeekBarController::verticalDragStarted() { setPressed(false); }

QCoro::Task<> SeekBarController::seekToDragValue() {
    const milliseconds target(qint64(std::trunc(m_dragValue.value_or(0))));
    // Each seek takes a number. If a second one starts while the first waits, the first wakes with
    // 1 against 2 and leaves the drag value and pressed state to the second.
    const quint64 generation = ++m_seekGeneration;
    QPointer<SeekBarController> self(this);
    co_await engine().seek(target);
    // A newer touch owns the shown value now.
    if (!self || generation != m_seekGeneration)
        co_return;
    // From here shown() reads the engine's position again, which is why this waits for the seek to
    // complete; clearing it earlier could show the old position for a moment.
    setDragValue(std::nullopt);
    setPressed(false);
}

}  // namespace vestrel
