/*
 * Lays out the tokens of one lyric line and tells how far each is filled at the current playing
 * time. resync() takes the position from the engine, advance() carries it on by the time measured
 * since the last tick, and progressAt() turns it into a share of a token. Setters that affect the
 * layout end in relayout(), which waits for componentComplete(). Each reading of m_lastTickAt goes
 * with a restart, so no stretch of time is counted twice.
 */
#include "karaoke_text_controller.h"

#include "views/lyrics/lyric_line_style.h"

#include <cmath>

namespace vestrel {

KaraokeTextController::KaraokeTextController(QObject* parent) : QObject(parent) {
    m_font.setPixelSize(16);
    m_lastTickAt.start();
}

void KaraokeTextController::componentComplete() {
    // Must be set before relayout(), which returns at once without it.
    m_complete = true;
    resync();
    relayout();
}

void KaraokeTextController::setListState(LyricsListViewController* state) {
    if (state == m_listState)
        return;
    // The former engine's notifications have to end here, or its seeks would go on resyncing this
    // line.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_listState = state;
    if (PlaybackEngine* engine = state ? state->engine() : nullptr) {
        m_connections << engine->isPlayingNotifier().listen(this, [this] {
            if (m_listState && m_listState->engine())
                setPlaying(m_listState->engine()->isPlayingNotifier().value());
        });
        // A seek, and any change of the active lines, starts the fill again from the player.
        m_connections << engine->updateLyricsNotifier().listen(this, [this] { resync(); });
        m_connections << engine->lyricsActiveIndicesNotifier().listen(this, [this] { resync(); });
        setPlaying(engine->isPlayingNotifier().value());
    }
    if (m_complete) {
        resync();
        relayout();
    }
}

void KaraokeTextController::setPlaying(bool playing) {
    // Restarted before the check for a change, so time spent paused is not counted: after a pause
    // of 5 s the next advance() would otherwise jump the fill ahead by 5 s.
    if (playing)
        m_lastTickAt.restart();
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged();
}

void KaraokeTextController::resync() {
    // Without an engine the position stays as it was, but the clock restarts and the signals still
    // go out.
    PlaybackEngine* engine = m_listState ? m_listState->engine() : nullptr;
    if (engine)
        m_position = std::chrono::duration_cast<microseconds>(engine->getPosition());
    m_lastTickAt.restart();
    emit positionChanged();
    updateFilling();
}

void KaraokeTextController::advance() {
    if (!m_playing)
        return;
    const qint64 ns = m_lastTickAt.nsecsElapsed();
    m_lastTickAt.restart();
    // Whole microseconds are kept: 16,666,700 ns become 16,666.
    advanceBy(microseconds(ns / 1000));
}

void KaraokeTextController::advanceBy(microseconds elapsed) {
    m_position += elapsed;
    emit positionChanged();
    updateFilling();
}

void KaraokeTextController::updateFilling() {
    const LyricLine* l = line();
    // The last token stands for the whole line: filling ends once its progress reaches 1. A line
    // without tokens is never filling.
    const bool filling = l && !l->tokens.empty() && progress(int(l->tokens.size()) - 1) < 1;
    if (filling == m_filling)
        return;
    m_filling = filling;
    emit fillingChanged();
}

// The index is checked on each call because it is set independently of the list. The pointer leads
// into the list's own lines, so use it at once and do not store it.
const LyricLine* KaraokeTextController::line() const {
    if (!m_listState || m_lineIndex < 0 || m_lineIndex >= int(m_listState->lines().size()))
        return nullptr;
    return &m_listState->lines()[size_t(m_lineIndex)];
}

double KaraokeTextController::progress(int token) const { return progressAt(token, positionMs()); }

double KaraokeTextController::progressAt(int token, double positionMs) const {
    const LyricLine* l = line();
    if (!l || token < 0 || token >= int(l->tokens.size()))
        return 0;
    const auto local = microseconds(std::llround(positionMs * 1000.0));
    // A positive offset moves the fill ahead: a position of 10,000 ms with an offset of 200 is
    // compared as 10,200 ms.
    const auto p = local + std::chrono::milliseconds(m_listState->lyricsOffsetMs());
    return lyricTokenProgress(l->tokens[size_t(token)].start, lyricTokenEnd(m_listState->lines(), m_lineIndex, token),
                              p);
}

void KaraokeTextController::setLineIndex(int index) {
    if (index == m_lineIndex)
        return;
    m_lineIndex = index;
    relayout();
}

void KaraokeTextController::setFontSize(double size) {
    if (size == m_fontSize)
        return;
    m_fontSize = size;
    // A pixel size must be above zero, so 0.3 rounds to 0 and is raised to 1. m_fontSize keeps the
    // exact value for the comparison above.
    m_font.setPixelSize(std::max(1, int(std::lround(size))));
    relayout();
}

void KaraokeTextController::setFontWeight(int weight) {
    if (weight == m_font.weight())
        return;
    m_font.setWeight(QFont::Weight(weight));
    relayout();
}

void KaraokeTextController::setFontFamily(const QString& family) {
    if (family == m_font.family())
        return;
    m_font.setFamily(family);
    relayout();
}

void KaraokeTextController::setMaxWidth(double width) {
    if (width == m_maxWidth)
        return;
    m_maxWidth = width;
    relayout();
}

void KaraokeTextController::setTextAlignment(int alignment) {
    if (alignment == m_textAlignment)
        return;
    m_textAlignment = alignment;
    relayout();
}

void KaraokeTextController::relayout() {
    if (!m_complete)
        return;
    m_tokens.clear();
    std::vector<QString> texts;
    if (const LyricLine* l = line()) {
        for (const LyricToken& token : l->tokens)
            texts.push_back(token.text);
    }
    // With no line, texts is empty and the layout runs on no tokens, which clears what was shown.
    // Otherwise the boxes are read by the index of their text.
    const LyricTokenLayout layout = layoutLyricTokens(texts, m_font, m_maxWidth, m_textAlignment);
    for (size_t i = 0; i < texts.size(); ++i) {
        const LyricTokenBox& box = layout.boxes[i];
        m_tokens.append(QVariantMap{{QStringLiteral("text"), texts[i]},
                                    {QStringLiteral("x"), box.x},
                                    {QStringLiteral("y"), box.y},
                                    {QStringLiteral("width"), box.width}});
    }
    // A given width wins over the measured one; zero or less means the content is as wide as its
    // text.
    m_contentWidth = m_maxWidth > 0 ? m_maxWidth : layout.width;
    m_contentHeight = layout.height;
    m_rowHeight = layout.rowHeight;
    emit layoutChanged();
    // A new line or new tokens can change the filling state without the position moving.
    updateFilling();
}

}  // namespace vestrel
