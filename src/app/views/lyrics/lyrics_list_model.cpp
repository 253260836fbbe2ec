/*
 * Presents parsed lyrics as list rows framed by two spacers, which exist even without lyrics.
 * Beside the shared, read-only lyrics the model keeps just the active line indices. New lyrics
 * reset the whole list and empty that set, so active lines have to be set after the lyrics; later
 * changes touch the affected rows alone.
 */
#include "lyrics_list_model.h"

namespace vestrel {

namespace {
const std::vector<LyricLine> kNoLines;
}

void LyricsListModel::setLyrics(std::shared_ptr<const ParsedLyrics> lyrics) {
    beginResetModel();
    m_lyrics = std::move(lyrics);
    m_active.clear();
    endResetModel();
}

const std::vector<LyricLine>& LyricsListModel::lines() const { return m_lyrics ? m_lyrics->lines : kNoLines; }

void LyricsListModel::setActiveLines(const QList<int>& lines) {
    if (lines == m_active)
        return;
    const QList<int> before = std::exchange(m_active, lines);
    for (int line : before) {
        if (!m_active.contains(line))
            lineChanged(line);
    }
    for (int line : m_active) {
        if (!before.contains(line))
            lineChanged(line);
    }
}

void LyricsListModel::lineChanged(int line) {
    // Active indices come from outside and may not fit the current lyrics; those without a line
    // are ignored.
    if (line < 0 || line >= int(lines().size()))
        return;
    const QModelIndex at = index(line + 1);
    // The karaoke role depends on the line being active, so both are reported together.
    emit dataChanged(at, at, {ActiveRole, KaraokeRole});
}

int LyricsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines().size()) + 2;
}

QVariant LyricsListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    const int count = rowCount();
    if (row < 0 || row >= count)
        return {};
    if (role == KindRole)
        return row == 0 ? TopSpacer : row == count - 1 ? BottomSpacer : Line;
    if (row == 0 || row == count - 1)
        return role == LineIndexRole ? QVariant(-1) : QVariant();
    const int lineIndex = row - 1;
    const LyricLine& line = lines()[size_t(lineIndex)];
    switch (role) {
        case LineIndexRole:
            return lineIndex;
        case TextRole:
            return line.text;
        case TranslationsRole:
            return line.translations;
        case AlignRole:
            return int(line.align);
        case ActiveRole:
            return m_active.contains(lineIndex);
        case KaraokeRole:
            return wordTimed() && !line.tokens.empty() && m_active.contains(lineIndex);
        default:
            return {};
    }
}

QHash<int, QByteArray> LyricsListModel::roleNames() const {
    return {{KindRole, "kind"},       {LineIndexRole, "lineIndex"},
            {TextRole, "lineText"},   {TranslationsRole, "translations"},
            {AlignRole, "lineAlign"}, {ActiveRole, "active"},
            {KaraokeRole, "karaoke"}};
}

}  // namespace vestrel
