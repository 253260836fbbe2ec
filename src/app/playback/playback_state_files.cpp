/*
 * Turns the play state, the queue's song ids, the position and the equalizer gains into compact
 * text and back, and reads or replaces the files that hold them. The encoders and decoders work on
 * bytes alone and touch no file. A decoder that finds the format broken returns none with a
 * reason, which the caller can pass to replaceCorruptStateFile; the position falls back to 0
 * instead. Reading and decoding are separate steps, so an unreadable file is not mistaken for a
 * corrupt one.
 */
#include "playback/playback_state_files.h"

#include "core/atomic_file.h"
#include "core/logger.h"
#include "core/ordered_json.h"
#include "core/path_utils.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vestrel {

namespace {

constexpr double kMaxGain = 12.0;

// Writes `text` as a JSON string at `out` (room for 6 bytes per UTF-16 unit plus the
// quotes) and returns the end. Written by hand: the queue may hold 100,000 ids, and a
// conversion per id costs more than the whole rest of a save.
char* writeJsonString(char* out, QStringView text) {
    static constexpr char hex[] = "0123456789abcdef";
    *out++ = '"';
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = s[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                *out++ = '\\';
                *out++ = char(c);
            } else if (c < 0x20) {
                *out++ = '\\';
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hex[c >> 4];
                *out++ = hex[c & 0xF];
            } else {
                *out++ = char(c);
            }
            continue;
        }
        char32_t code = c;
        // A valid pair is joined into one code point, and `++i` skips its second half. D83D DE00
        // gives 0x1F600, written as F0 9F 98 80.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
            code = QChar::surrogateToUcs4(char16_t(c), s[++i]);
        else if (QChar::isSurrogate(c))
            code = 0xFFFD;  // a lone surrogate, as QString::toUtf8 writes it
        // The branches write the leading bytes and the shared line after them writes the last six
        // bits. 0xE9 gives C3 A9, and the replacement for a lone surrogate gives EF BF BD.
        if (code < 0x800) {
            *out++ = char(0xC0 | (code >> 6));
        } else if (code < 0x10000) {
            *out++ = char(0xE0 | (code >> 12));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
        } else {
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (code & 0x3F));
    }
    *out++ = '"';
    return out;
}

void appendIdList(QByteArray& out, const SongList& songs) {
    out += '[';
    // `end` marks the text written so far, while out.size() is the room at hand. It is an offset
    // and not a pointer, because a resize may move the buffer.
    qsizetype end = out.size();
    const qsizetype count = songs.size();
    // The records and their ids lie all over the heap: fetch them a little ahead.
    constexpr qsizetype ahead = 8;
    for (qsizetype i = 0; i < count; ++i) {
        // Two stages: the record 16 places ahead is fetched first, and 8 rounds later its id is
        // read to fetch the text. The list must not hold null entries, as the records are
        // dereferenced here.
        if (i + 2 * ahead < count)
            __builtin_prefetch(songs[i + 2 * ahead].get());
        if (i + ahead < count)
            __builtin_prefetch(songs[i + ahead]->id.constData());
        const QString& id = songs[i]->id;
        // Six bytes per unit plus two quotes and a comma: an id of 10 units asks for 63 bytes.
        // Growing to at least double the size keeps reallocations rare in a long queue.
        const qsizetype room = end + id.size() * 6 + 3;
        if (out.size() < room)
            out.resize(std::max(room, out.size() * 2));
        char* p = out.data() + end;
        if (i > 0)
            *p++ = ',';
        end = writeJsonString(p, id) - out.data();
    }
    // Cuts off the unused room; otherwise the bracket would land behind leftover bytes.
    out.resize(end);
    out += ']';
}

std::optional<QJsonObject> parseObject(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    // A list at the top level parses without an error, so the kind needs its own check.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return doc.object();
}

// A whole number that fits an int; none for anything else.
std::optional<int> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast, since converting a double that does not fit an int is
    // undefined. 3.0 passes; 3.5 and 3e9 do not.
    if (number != std::floor(number) || number < INT_MIN || number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<QStringList> idList(const QJsonValue& value) {
    // An absent key is an empty list, but an explicit null is not undefined and is refused below.
    if (value.isUndefined())
        return QStringList();
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QStringList ids;
    ids.reserve(array.size());
    for (const QJsonValue& id : array) {
        // One entry of another kind refuses the whole list, rather than quietly shortening the
        // queue.
        if (!id.isString())
            return std::nullopt;
        ids.append(id.toString());
    }
    return ids;
}

void fail(QString* error, const QString& why) {
    if (error)
        *error = why;
}

}  // namespace

QByteArray encodePlayState(const PlayState& state) {
    return encodeOrderedObject({
        {QStringLiteral("currentIndex"), QByteArray::number(state.currentIndex)},
        {QStringLiteral("playMode"), QByteArray::number(state.playMode)},
        {QStringLiteral("tmpPlayMode"), QByteArray::number(state.tmpPlayMode)},
        {QStringLiteral("volume"), encodeJsonReal(state.volume)},
    });
}

std::optional<PlayState> decodePlayState(const QByteArray& json, QString* error) {
    const std::optional<QJsonObject> object = parseObject(json, error);
    if (!object)
        return std::nullopt;
    PlayState state;
    // Returns false just for a key that is present with the wrong kind. An absent one leaves the
    // default in `target` and counts as read.
    const auto readInt = [&](const char* key, int& target) {
        const QJsonValue value = object->value(QLatin1String(key));
        if (value.isUndefined())
            return true;
        const std::optional<int> number = wholeNumber(value);
        if (!number)
            return false;
        target = *number;
        return true;
    };
    if (!readInt("currentIndex", state.currentIndex) || !readInt("playMode", state.playMode) ||
        !readInt("tmpPlayMode", state.tmpPlayMode)) {
        fail(error, QStringLiteral("an index or mode is not a whole number"));
        return std::nullopt;
    }
    // The index gets no range check, because the queue length is not known here; tryPlay() does
    // that once the queue is loaded.
    if (state.playMode < 0 || state.playMode > 2 || state.tmpPlayMode < 0 || state.tmpPlayMode > 2) {
        fail(error, QStringLiteral("unknown play mode"));
        return std::nullopt;
    }
    const QJsonValue volume = object->value(QLatin1String("volume"));
    if (!volume.isUndefined()) {
        if (!volume.isDouble() || volume.toDouble() < 0.0 || volume.toDouble() > 1.0) {
            fail(error, QStringLiteral("volume is not a number from 0 to 1"));
            return std::nullopt;
        }
        state.volume = volume.toDouble();
    }
    return state;
}

// Writes both lists into one buffer without building a JSON tree, which matters for long queues.
// The key names have to match those in decodePlayQueueState().
QByteArray encodePlayQueueState(const SongList& playQueueTmp, const SongList& playQueue) {
    QByteArray out = "{\"playQueueTmp\":";
    appendIdList(out, playQueueTmp);
    out += ",\"playQueue\":";
    appendIdList(out, playQueue);
    out += '}';
    return out;
}

std::optional<PlayQueueState> decodePlayQueueState(const QByteArray& json, QString* error) {
    const std::optional<QJsonObject> object = parseObject(json, error);
    if (!object)
        return std::nullopt;
    std::optional<QStringList> tmp = idList(object->value(QLatin1String("playQueueTmp")));
    std::optional<QStringList> queue = idList(object->value(QLatin1String("playQueue")));
    if (!tmp || !queue) {
        fail(error, QStringLiteral("a queue is not a list of song ids"));
        return std::nullopt;
    }
    return PlayQueueState{std::move(*tmp), std::move(*queue)};
}

QByteArray encodePosition(std::chrono::milliseconds position) { return QByteArray::number(position.count()); }

std::chrono::milliseconds decodePosition(const QByteArray& text) {
    bool ok = false;
    // Text such as "1500" gives 1500 ms; empty text or "12.5" clears `ok` and reads as 0.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return std::chrono::milliseconds(ok ? value : 0);
}

QByteArray encodeEqualizerGains(const EqualizerGains& gains) {
    QByteArray out = "[";
    for (int i = 0; i < kEqualizerBands; ++i) {
        if (i > 0)
            out += ',';
        out += encodeJsonReal(gains[i]);
    }
    out += ']';
    return out;
}

std::optional<EqualizerGains> decodeEqualizerGains(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    // Parsed here and not through parseObject(), which would refuse the list at the top level.
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(error, parseError.errorString());
        return std::nullopt;
    }
    const QJsonArray array = doc.array();
    if (!doc.isArray() || array.size() != kEqualizerBands) {
        fail(error, QStringLiteral("not a list of ten gains"));
        return std::nullopt;
    }
    EqualizerGains gains;
    for (int i = 0; i < kEqualizerBands; ++i) {
        if (!array[i].isDouble()) {
            fail(error, QStringLiteral("a gain is not a number"));
            return std::nullopt;
        }
        // A gain out of range does not count as corrupt: 15.5 becomes 12.0 and the other gains are
        // kept, whereas a gain that is not a number refuses the list.
        gains[i] = std::clamp(array[i].toDouble(), -kMaxGain, kMaxGain);
    }
    return gains;
}

std::optional<QByteArray> readStateFile(const QString& path) {
    QFile file(path);
    // A missing file is an ordinary case and is not logged. An empty file gives empty bytes, not
    // none, and so fails later as JSON that does not parse.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        logger().output(QStringLiteral("Could not read ") + path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own. Without this check the bytes of a broken-off
    // read would look corrupt, and the file would be replaced.
    if (file.error() != QFileDevice::NoError) {
        logger().output(QStringLiteral("Could not read ") + path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    return bytes;
}

void replaceCorruptStateFile(const QString& path, const QString& why, const QByteArray& replacement) {
    logger().output(QStringLiteral("Corrupted JSON file ") + path + QStringLiteral(", resetting: ") + why);
    // Has to come before the write, which would otherwise destroy the text that is to be kept.
    keepCorruptCopy(path);
    writeJsonText(path, replacement);
}

}  // namespace vestrel
