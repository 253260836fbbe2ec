#include "songs/song.h"

#include "core/app_globals.h"
#include "core/path_utils.h"
#include "songs/cache_file_probe.h"
#include "songs/metadata_utils.h"
#include "songs/pinyin.h"

namespace vestrel {

namespace {

// Date-times read as "2031-03-07 09:05:01.000", "null" when absent.
QString optionalTime(const std::optional<QDateTime>& value) {
    return value ? value->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("null");
}

// Artist and album names recur across a library, in any order: each name's sort key is
// made once and shared by every record that shows the name. Titles seldom recur and take
// toPinyin's short memory alone. A text without Chinese is its own key and is not kept.
QString recurringSortKey(const QString& text) {
    constexpr qsizetype kKeptKeys = 65536;
    thread_local QHash<QString, QString> keys;
    if (const auto it = keys.constFind(text); it != keys.cend())
        return it.value();
    QString key = toPinyin(text);
    if (key.constData() != text.constData()) {
        if (keys.size() >= kKeptKeys)
            keys.clear();
        keys.insert(text, key);
    }
    return key;
}

}  // namespace

Song::Song(SongTags tags, QString id, Options options)
    : id(std::move(id)),
      coverId(std::move(options.coverId)),
      path(std::move(options.path)),
      modified(std::move(options.modified)),
      tags(std::move(tags)),
      playCount(options.playCount),
      lastPlayed(std::move(options.lastPlayed)),
      lyricsTimeOffset(options.lyricsTimeOffset),
      m_source(sourceType()) {
    const SourceType source = m_source;

    const QString idDigest = md5Hex(this->id);
    if (source != SourceType::local)
        isCached = fileExistsIn(getCachesPath(source), idDigest);

    compareTitle = toPinyin(getTitle(this));
    compareArtist = recurringSortKey(getArtist(this));
    compareAlbum = recurringSortKey(getAlbum(this));
}

Song::~Song() = default;

std::optional<QString> Song::cachePath() const {
    if (m_source == SourceType::local)
        return std::nullopt;
    return getCachesPath(m_source) + QLatin1Char('/') + md5Hex(id);
}

std::optional<QString> Song::lyricCachePath() const {
    if (m_source == SourceType::local)
        return std::nullopt;
    return getLrcPath(m_source) + QLatin1Char('/') + md5Hex(id);
}

const CoverPicturePtr& Song::picture() const {
    if (!m_picture) {
        // A folder source always passes the path; an empty key (no picture) is what a
        // missing one would come to.
        const QString key = !isStreamSourceType(m_source) ? path.value_or(QString()) : coverId ? *coverId : id;
        m_picture = CoverPicture::form(key, {}, m_source);
    }
    return m_picture;
}

Notifier<bool>& Song::favoriteNotifier() {
    if (!m_favoriteNotifier)
        m_favoriteNotifier = std::make_unique<Notifier<bool>>(false);
    return *m_favoriteNotifier;
}

Notifier<int>& Song::editNotifier() {
    if (!m_editNotifier)
        m_editNotifier = std::make_unique<Notifier<int>>(0);
    return *m_editNotifier;
}

QString Song::toString() const {
    return tags.toString() + QStringLiteral("\nplayCount:") + QString::number(playCount) +
           QStringLiteral("\nlastPlayed:") + optionalTime(lastPlayed);
}

}  // namespace vestrel
