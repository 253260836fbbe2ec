// Song records from the items of the streaming servers (Emby, Navidrome, Feiniu).

#include "core/date_time_utils.h"
#include "core/logger.h"
#include "songs/song.h"

#include <QJsonValue>

#include <climits>
#include <cmath>

namespace vestrel {

namespace {

using std::chrono::milliseconds;

// Reads typed values out of one item. The first value of the wrong kind records an
// error; the builder runs on and its result is dropped.
class ItemReader {
public:
    // Empty means that nothing has failed yet. fail() sets it once and keeps the first message,
    // and fromMap() hands the text to its caller.
    QString error;

    bool failed() const { return !error.isEmpty(); }

    // An absent or null key gives none without an error, while an empty string counts as a present
    // value. The other typed readers follow the same rule through typed().
    std::optional<QString> text(const QJsonObject& object, const QString& key) {
        return typed(object, key, QJsonValue::String, "a text", [](const QJsonValue& v) { return v.toString(); });
    }

    std::optional<QJsonArray> list(const QJsonObject& object, const QString& key) {
        return typed(object, key, QJsonValue::Array, "a list", [](const QJsonValue& v) { return v.toArray(); });
    }

    std::optional<QJsonObject> object(const QJsonObject& object, const QString& key) {
        return typed(object, key, QJsonValue::Object, "an object", [](const QJsonValue& v) { return v.toObject(); });
    }

    // Any JSON number.
    std::optional<double> number(const QJsonObject& object, const QString& key) {
        return typed(object, key, QJsonValue::Double, "a number", [](const QJsonValue& v) { return v.toDouble(); });
    }

    // A JSON number without a fraction.
    std::optional<qint64> integer(const QJsonObject& object, const QString& key) {
        // This calls typed() rather than number() so that a value of the wrong kind is reported as
        // "an integer".
        const std::optional<double> d =
            typed(object, key, QJsonValue::Double, "an integer", [](const QJsonValue& v) { return v.toDouble(); });
        if (!d)
            return std::nullopt;
        // 9.0e15 lies just under 2^53, so a double that passes is an exact whole number and the
        // cast to qint64 cannot overflow. 2.0 passes as 2, and 2.5 is an error.
        if (*d != std::trunc(*d) || std::abs(*d) > 9.0e15)
            return fail(key, "an integer");
        return qint64(*d);
    }

    std::optional<int> smallInteger(const QJsonObject& object, const QString& key) {
        // None passes through toInt() untouched, so an absent key stays absent and a failure in
        // integer() keeps its own message.
        return toInt(key, integer(object, key));
    }

    // A number with its fraction dropped.
    std::optional<int> truncated(const QJsonObject& object, const QString& key) {
        const std::optional<double> d = number(object, key);
        // Clamping comes before the cast because converting a double outside the qint64 range is
        // undefined. 2019.9 gives 2019, while 1e300 becomes 9.0e15 and then fails the range check
        // in toInt().
        return d ? toInt(key, qint64(std::clamp(std::trunc(*d), -9.0e15, 9.0e15))) : std::nullopt;
    }

    std::optional<int> toInt(const QString& key, std::optional<qint64> value) {
        if (value && (*value < INT_MIN || *value > INT_MAX))
            return fail(key, "a number in range");
        return value ? std::optional<int>(int(*value)) : std::nullopt;
    }

    std::optional<QDateTime> dateTime(const QJsonObject& object, const QString& key) {
        // Text that does not parse is recorded as an error and so costs the whole song; only an
        // absent or null key leaves the date empty.
        const std::optional<QString> t = text(object, key);
        if (!t)
            return std::nullopt;
        std::optional<QDateTime> parsed = parseIsoDateTime(*t);
        if (!parsed)
            return fail(key, "an ISO-8601 date-time");
        return parsed;
    }

    // The texts of a list, or the texts under `nameKey` of a list of objects, joined by "/".
    std::optional<QString> joined(const QJsonObject& object, const QString& key, const QString& nameKey = {}) {
        // An absent list gives none, but an empty list runs through the loop and returns a
        // present, empty text. Callers that fall back on none therefore do not fall back on an
        // empty list.
        const std::optional<QJsonArray> items = list(object, key);
        if (!items)
            return std::nullopt;
        QStringList names;
        for (const QJsonValue& item : *items) {
            if (nameKey.isEmpty()) {
                if (!item.isString())
                    return fail(key, "a list of texts");
                names.append(item.toString());
            } else {
                if (!item.isObject())
                    return fail(key, "a list of objects");
                // A missing or null name is no error for text(), but it is one here, reported
                // under a path such as "ArtistItems.Name". If text() already recorded a wrong
                // kind, fail() keeps that message.
                const std::optional<QString> name = text(item.toObject(), nameKey);
                if (!name)
                    return fail(key + QLatin1Char('.') + nameKey, "a text");
                names.append(*name);
            }
        }
        return names.join(QLatin1Char('/'));
    }

private:
    // The value under `key` when it has the JSON type `type`; none when absent or null;
    // an error otherwise.
    template <typename Convert>
    auto typed(const QJsonObject& object, const QString& key, QJsonValue::Type type, const char* expected,
               Convert convert) -> std::optional<decltype(convert(QJsonValue()))> {
        // value() returns an undefined value for a missing key, which the next test treats like
        // null.
        const QJsonValue v = object.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (v.type() != type)
            return fail(key, expected);
        return convert(v);
    }

    // Returning nullopt_t lets each reader write "return fail(...)" whatever type its optional
    // holds.
    std::nullopt_t fail(const QString& key, const char* expected) {
        if (error.isEmpty())
            error = QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected));
        return std::nullopt;
    }
};

QString key(const char* name) { return QString::fromLatin1(name); }

// The two halves of a record under construction, which fromMap() moves into the Song constructor
// once the reader reports no failure.
struct Built {
    SongTags tags;
    SongFields options;
};

// Reads the stream details from the first media source and the descriptive tags from the item
// itself. Without a source, `source` stays an empty object, so the reads from it simply find
// nothing.
Built buildEmby(const QJsonObject& item, ItemReader& r) {
    Built b;
    QJsonObject source;
    if (const auto sources = r.list(item, key("MediaSources")); sources && !sources->isEmpty()) {
        if (!sources->first().isObject())
            r.error = QStringLiteral("\"MediaSources\" is not a list of objects");
        // toObject() gives an empty object for a value of another kind, so the builder can run on
        // after the error.
        source = sources->first().toObject();
    }
    std::optional<QJsonObject> audio;
    std::optional<QJsonObject> subtitle;
    if (const auto streams = r.list(source, key("MediaStreams"))) {
        for (const QJsonValue& stream : *streams) {
            if (!stream.isObject()) {
                r.error = QStringLiteral("\"MediaStreams\" is not a list of objects");
                break;
            }
            const QJsonObject s = stream.toObject();
            const std::optional<QString> type = r.text(s, key("Type"));
            // The first stream of each kind wins and later ones are ignored. A stream without a
            // type matches neither comparison, because an empty optional never equals a value.
            if (!audio && type == QLatin1String("Audio"))
                audio = s;
            else if (!subtitle && type == QLatin1String("Subtitle"))
                subtitle = s;
        }
    }
    SongTags& t = b.tags;
    if (audio)
        t.format = r.text(*audio, key("Codec"));
    // The container name stands in when there is no audio stream or the stream names no codec.
    if (!t.format)
        t.format = r.text(source, key("Container"));
    t.title = r.text(item, key("Name"));
    // A non-null ArtistItems takes precedence even when it is an empty list, which gives an empty
    // artist instead of a look at Artists.
    if (item.contains(key("ArtistItems")) && !item.value(key("ArtistItems")).isNull())
        t.artist = r.joined(item, key("ArtistItems"), key("Name"));
    else
        t.artist = r.joined(item, key("Artists"));
    t.album = r.text(item, key("Album"));
    t.albumArtist = r.text(item, key("AlbumArtist"));
    t.genre = r.joined(item, key("Genres"));
    t.year = r.smallInteger(item, key("ProductionYear"));
    t.track = r.smallInteger(item, key("IndexNumber"));
    t.disc = r.smallInteger(item, key("ParentIndexNumber"));
    if (audio)
        t.bitrate = r.smallInteger(*audio, key("BitRate"));
    // The source's own figure is used only when the audio stream gave none; neither number is
    // rescaled.
    if (!t.bitrate)
        t.bitrate = r.smallInteger(source, key("Bitrate"));
    if (audio)
        t.sampleRate = r.smallInteger(*audio, key("SampleRate"));
    // One tick is 100 ns: ticks / 10 microseconds, kept to the millisecond.
    if (const auto ticks = r.integer(item, key("RunTimeTicks")))
        t.duration = milliseconds(*ticks / 10 / 1000);
    if (subtitle)
        t.lyrics = r.text(*subtitle, key("Extradata"));

    // An item without user data reads from an empty object, which yields a play count of 0 and,
    // below, the epoch as the last played time.
    const QJsonObject userData = r.object(item, key("UserData")).value_or(QJsonObject());
    b.options.playCount = r.smallInteger(userData, key("PlayCount")).value_or(0);
    b.options.lastPlayed = r.dateTime(userData, key("LastPlayedDate"));
    // Records built here always carry a last played time, with the epoch for none.
    // buildNavidrome() leaves the field absent instead.
    if (!b.options.lastPlayed)
        b.options.lastPlayed = QDateTime::fromMSecsSinceEpoch(0);
    return b;
}

// Reads a flat item: each value sits directly under its key, with no nested objects or fallbacks.
Built buildNavidrome(const QJsonObject& item, ItemReader& r) {
    Built b;
    SongTags& t = b.tags;
    // "audio/flac" splits into an empty part and "flac", and the last part is kept. A type without
    // "audio/" comes back whole, so there is always a last part.
    if (const auto contentType = r.text(item, key("contentType")))
        t.format = contentType->split(QStringLiteral("audio/")).constLast();
    t.title = r.text(item, key("title"));
    t.artist = r.text(item, key("artist"));
    t.album = r.text(item, key("album"));
    t.genre = r.text(item, key("genre"));
    t.albumArtist = r.text(item, key("displayAlbumArtist"));
    t.year = r.smallInteger(item, key("year"));
    t.track = r.smallInteger(item, key("track"));
    t.disc = r.smallInteger(item, key("discNumber"));
    t.bitrate = r.smallInteger(item, key("bitRate"));
    t.sampleRate = r.smallInteger(item, key("samplingRate"));
    // Whole seconds become milliseconds, so 215 gives 215000. A fractional duration is an error in
    // integer() and drops the song.
    if (const auto seconds = r.integer(item, key("duration")))
        t.duration = milliseconds(*seconds * 1000);
    b.options.path = r.text(item, key("path"));
    b.options.playCount = r.smallInteger(item, key("playCount")).value_or(0);
    b.options.lastPlayed = r.dateTime(item, key("played"));
    return b;
}

// Numbers are truncated, or rounded for the bitrate, so fractions are accepted here where the
// other two builders reject the item. For example, 320500 bits per second gives 320.5 and is
// stored as 321.
Built buildFeiniu(const QJsonObject& item, ItemReader& r) {
    Built b;
    const QJsonObject spec = r.object(item, key("audioSpec")).value_or(QJsonObject());
    const QJsonObject album = r.object(item, key("album")).value_or(QJsonObject());
    SongTags& t = b.tags;
    t.format = r.text(spec, key("format"));
    t.title = r.text(item, key("title"));
    // An absent list becomes an empty artist text rather than an absent one; genre is handled the
    // same way.
    t.artist = r.joined(item, key("artists"), key("name")).value_or(QString());
    t.album = r.text(album, key("name"));
    t.genre = r.joined(item, key("genres"), key("name")).value_or(QString());
    t.year = r.truncated(item, key("year"));
    if (!t.year) {
        // A release date that is not a date-time text only leaves the year absent.
        const QJsonValue releaseDate = album.value(key("releaseDate"));
        // The value is tested directly because r.text() would record an error for another kind,
        // and that would drop the song over a mere fallback.
        if (releaseDate.isString()) {
            if (const auto date = parseIsoDateTime(releaseDate.toString()))
                t.year = date->date().year();
        }
    }
    t.track = r.truncated(item, key("trackNo"));
    t.disc = r.truncated(item, key("discNo"));
    // Bits per second to kilobits, to the nearest integer (halves away from zero).
    if (const auto bits = r.number(spec, key("bitrate")))
        t.bitrate = r.toInt(key("bitrate"), qint64(std::clamp(std::round(*bits / 1000.0), -9.0e15, 9.0e15)));
    t.sampleRate = r.truncated(spec, key("sampleRate"));
    // The item's own duration wins over the one in audioSpec. Both are taken as milliseconds
    // without scaling, unlike Navidrome's seconds.
    std::optional<int> duration = r.truncated(item, key("duration"));
    if (!duration)
        duration = r.truncated(spec, key("duration"));
    if (duration)
        t.duration = milliseconds(*duration);
    b.options.coverId = r.text(item, key("coverId"));
    b.options.path = r.text(spec, key("path"));
    return b;
}

// The default branch must stay in step with fromMap(), which likewise hands any source other than
// Navidrome and Feiniu to buildEmby(). JSON keys are case-sensitive, so "id" and "Id" are not
// interchangeable.
QString idKeyOf(SourceType source) {
    switch (source) {
        case SourceType::navidrome:
            return key("id");
        case SourceType::feiniu:
            return key("guid");
        default:
            return key("Id");
    }
}

}  // namespace

// Returns the record already held for the item's id, or builds one and adds it to `songMap`. On
// failure it returns null, leaves the map unchanged and writes `error` if the caller passed one.
SongPtr Song::fromMap(const QJsonObject& item, SourceType source, SongMap& songMap, QString* error) {
    const QString idKey = idKeyOf(source);
    const QJsonValue idValue = item.value(idKey);
    // A missing id is undefined and fails here too, as does a numeric one; no conversion to text
    // is attempted.
    if (!idValue.isString()) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a text").arg(idKey);
        return nullptr;
    }
    const QString id = idValue.toString();
    // A known song is returned as it stands, without reading the rest of the item, so newer server
    // values do not reach it by this path. A null entry counts as unknown and is replaced by the
    // insert below.
    if (const auto found = songMap.constFind(id); found != songMap.constEnd() && *found)
        return *found;

    ItemReader reader;
    Built built = source == SourceType::navidrome ? buildNavidrome(item, reader)
                  : source == SourceType::feiniu  ? buildFeiniu(item, reader)
                                                  : buildEmby(item, reader);
    // The builders return a result even after an error, so this check has to come before the
    // record is created and put in the map.
    if (reader.failed()) {
        if (error)
            *error = reader.error;
        return nullptr;
    }
    auto song = std::make_shared<Song>(std::move(built.tags), id, std::move(built.options));
    // The map and the caller share this one record, so a later item with the same id gets the same
    // pointer.
    songMap.insert(id, song);
    return song;
}

// Keeps the order of the items and leaves out those that fail. Two items with one id add the same
// record twice.
SongList Song::fromMapList(const QJsonArray& items, SourceType source, SongMap& songMap) {
    SongList songs;
    songs.reserve(items.size());
    for (const QJsonValue& value : items) {
        // This initial text serves the case where fromMap() is not called; when fromMap() fails,
        // it overwrites it with its own reason.
        QString error = QStringLiteral("the item is not an object");
        SongPtr song = value.isObject() ? fromMap(value.toObject(), source, songMap, &error) : nullptr;
        if (song)
            songs.append(std::move(song));
        else
            logger().output(
                QStringLiteral("[Song] Skipped a malformed %1 item: %2").arg(sourceTypeName(source), error));
    }
    return songs;
}

}  // namespace vestrel
