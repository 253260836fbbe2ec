// Tag reading with TagLib: every scanned format from the committed fixtures, damaged
// input, and reads over HTTP that fetch only the ranges TagLib looks at.

#include "audio_fixtures.h"
#include "await_task.h"
#include "fake_http_server.h"
#include "temp_app_dir.h"

#include "library/tag_reader.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>

using namespace vestrel;
using namespace vestrel::test;

namespace {

// Checks tag reading three ways: intact fixtures, damaged bytes, and a local HTTP server whose
// answers are scripted. The helper here blocks until the reader's coroutine has finished, so a
// test can inspect a complete TagReadResult at once. The server tests build their replies from one
// correct range answer, which one test uses as it is and another spoils on purpose. A result is
// either ok with tags set or carries an error text, so tests assert ok() before they touch the
// tags.
TagReadResult readNow(TagReader& reader, const QString& path, HttpHeaders headers = {}, bool withPicture = false) {
    return test::awaitTask(reader.read(path, std::move(headers), withPicture));
}

// Answers GET requests for one file, honouring "Range: bytes=a-b" unless told not to.
ScriptedResponse serveFile(const QByteArray& file, const RecordedRequest& request, bool ranges) {
    // Group 2 may be empty, so the open form "bytes=500-" matches too. Suffix ranges such as
    // "bytes=-500" and lists of ranges do not match and get the whole file.
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const auto match = range.match(QString::fromLatin1(request.header("range")));
    ScriptedResponse r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    // The full body goes out with the default status and no Content-Range, as from a server that
    // does not know ranges.
    if (!ranges || !match.hasMatch()) {
        r.body = file;
        return r;
    }
    const qint64 first = match.captured(1).toLongLong();
    // A start at or past the end has no bytes to give. For an empty file this refuses every range.
    if (first >= file.size()) {
        r.status = 416;
        return r;
    }
    // Both ends are inclusive, and an end past the file is pulled back. For 1000 bytes,
    // "bytes=900-1999" gives last = 999, a body of 999 - 900 + 1 = 100 bytes and "bytes
    // 900-999/1000".
    qint64 last = match.captured(2).isEmpty() ? file.size() - 1 : match.captured(2).toLongLong();
    last = std::min<qint64>(last, file.size() - 1);
    r.status = 206;
    r.body = file.mid(first, last - first + 1);
    r.headers.append(qMakePair(QByteArray("Content-Range"),
                               QStringLiteral("bytes %1-%2/%3").arg(first).arg(last).arg(file.size()).toLatin1()));
    return r;
}

}  // namespace

TEST(TagReader, EveryScannedFormatReadsItsTags) {
    // Expectations for one fixture, keyed by its extension. A false in full or lyrics only skips
    // those checks, while a false in picture requires that no picture is found.
    struct Case {
        const char* ext;
        const char* format;
        int sampleRate;
        bool full;  // album artist, totals and disc (ID3v2, MP4, Xiph and APE tags)
        bool lyrics;
        bool picture;
    };
    // The sample rate is the one the format reports: Opus reports 48000 because it decodes at 48
    // kHz.
    const Case cases[] = {
        {"mp2", "mpeg", 16000, true, true, false},  {"mp3", "mpeg", 8000, true, true, true},
        {"aac", "aac", 8000, true, false, false},   {"flac", "flac", 8000, true, true, true},
        {"m4a", "mp4", 8000, true, true, true},     {"m4b", "mp4", 8000, true, true, false},
        {"m4r", "mp4", 8000, true, true, false},    {"mp4", "mp4", 8000, true, true, false},
        {"wav", "wav", 8000, false, false, false},  {"aiff", "aiff", 8000, true, false, false},
        {"aif", "aiff", 8000, true, false, false},  {"ogg", "vorbis", 8000, true, true, false},
        {"opus", "opus", 48000, true, true, false}, {"spx", "speex", 8000, true, true, false},
        {"ape", "ape", 8000, true, true, false},    {"mpc", "mpc", 44100, true, true, false},
        {"wv", "wavpack", 8000, true, true, false},
    };
    // One reader serves all the formats in turn, so anything it carried over from one read would
    // show up in the next.
    TagReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        const QString path = fixturePath(QStringLiteral("audio/tagged.") + c.ext);
        const TagReadResult result = readNow(reader, path, {}, true);
        // The tags are dereferenced on the next line, so a failed read has to stop here. ASSERT
        // leaves the whole test, not just this round of the loop.
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        const SongTags& t = *result.tags;
        EXPECT_EQ(t.format, QString::fromLatin1(c.format));
        EXPECT_EQ(t.title, QStringLiteral("Fixture ") + c.ext);
        EXPECT_EQ(t.artist, QStringLiteral("Vestrel Artist"));
        EXPECT_EQ(t.album, QStringLiteral("Vestrel Album"));
        EXPECT_EQ(t.genre, QStringLiteral("Ambient"));
        EXPECT_EQ(t.year, 2021);
        EXPECT_EQ(t.track, 3);
        EXPECT_EQ(t.sampleRate, c.sampleRate);
        ASSERT_TRUE(t.duration.has_value());
        // A window instead of an exact count, because lossy formats pad to whole frames and their
        // lengths differ slightly.
        EXPECT_GE(t.duration->count(), 900);
        EXPECT_LE(t.duration->count(), 1300);
        ASSERT_TRUE(t.bitrate.has_value());
        EXPECT_GT(*t.bitrate, 0);
        if (c.full) {
            EXPECT_EQ(t.albumArtist, QStringLiteral("Vestrel Band"));
            EXPECT_EQ(t.trackTotal, 12);
            EXPECT_EQ(t.disc, 1);
            EXPECT_EQ(t.discTotal, 2);
        }
        if (c.lyrics) {
            EXPECT_EQ(t.lyrics, QStringLiteral("[00:00.00]la la la"));
        }
        // Compared in both directions, so a picture reported for a fixture marked without one
        // fails as well.
        EXPECT_EQ(t.picture.has_value(), c.picture);
        if (c.picture) {
            // The hex escape stops at P, which is no hex digit, so this is the byte 0x89 followed
            // by "PNG", the start of the PNG signature.
            EXPECT_TRUE(t.picture->startsWith("\x89PNG"));
        }
        // The cover is only kept when asked for.
        EXPECT_FALSE(TagReader::readLocalFile(path, false).tags->picture.has_value());
    }
}

TEST_F(TempAppDir, DamagedAndMissingFilesGiveAnErrorNotACrash) {
    TagReader reader;
    EXPECT_FALSE(readNow(reader, path("missing.mp3")).ok());
    writeAll(path("notes.txt"), "hello");
    // An extension outside the supported set has a fixed message. The .flac below has a supported
    // extension but no audio in it, so only the failure is checked there.
    EXPECT_EQ(readNow(reader, path("notes.txt")).error, QStringLiteral("Unsupported audio format"));
    writeAll(path("text.flac"), "this is not audio at all");
    EXPECT_FALSE(readNow(reader, path("text.flac")).ok());

    // Every fixture cut short and with bytes scrambled: whatever TagLib makes of it, the
    // read completes. The seed is printed first, so a crash can be replayed by setting
    // VESTREL_TEST_SEED to it.
    bool fixed = false;
    // The flag, not the value, tells whether a seed was given, so 0 can be replayed too. An unset
    // or non-numeric variable leaves it false and a random seed is drawn.
    const quint32 seed = qEnvironmentVariable("VESTREL_TEST_SEED").toUInt(&fixed);
    const quint32 used = fixed ? seed : QRandomGenerator::system()->generate();
    std::fprintf(stderr, "Scrambled tag input, seed %u (VESTREL_TEST_SEED=%u replays it)\n", used, used);
    SCOPED_TRACE(QStringLiteral("seed %1").arg(used).toStdString());
    // All formats and rounds draw from this one sequence. Changing the list, the number of rounds
    // or the order of the draws makes an old seed produce different files.
    QRandomGenerator generator(used);
    QRandomGenerator* random = &generator;
    for (const char* ext : {"mp3", "flac", "m4a", "ogg", "opus", "wav", "aiff", "ape", "mpc", "wv", "aac", "spx"}) {
        const QByteArray good = readAll(fixturePath(QStringLiteral("audio/tagged.") + ext));
        for (int round = 0; round < 12; ++round) {
            // bounded(n) yields 0 to n - 1, so at least one byte is always cut off and the result
            // may be empty. The fixture itself must not be empty.
            QByteArray bad = good.left(random->bounded(static_cast<int>(good.size())));
            // An empty array has no index to draw, so the flips are skipped for it. A flip may hit
            // the same byte twice or write the value already there.
            for (int flips = 0; flips < 8 && !bad.isEmpty(); ++flips)
                bad[random->bounded(static_cast<int>(bad.size()))] = static_cast<char>(random->bounded(256));
            const QString file = path(QStringLiteral("bad%1.").arg(round) + ext);
            writeAll(file, bad);
            const TagReadResult result = readNow(reader, file);
            // Light damage can leave a readable file, so success is accepted. A failure must
            // explain itself with a text.
            EXPECT_TRUE(result.ok() || !result.error.isEmpty());
        }
    }
}

TEST(TagReader, HttpReadFetchesOnlyTheRangesItNeeds) {
    const QByteArray file = bigTaggedMp3();
    // At 4 MiB or more, the limit of a tenth checked below is at least 419430 bytes, well short of
    // a full download.
    ASSERT_GT(file.size(), 4 * 1024 * 1024 - 1);
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    // The handler captures this by reference, so changing it later switches the running server to
    // whole-file answers.
    bool ranges = true;
    server.setHandler([&](const RecordedRequest& request) {
        if (request.path != "/music/song.mp3")
            return ScriptedResponse::text("missing", 404);
        return serveFile(file, request, ranges);
    });

    TagReader reader;
    const HttpHeaders auth{{"Authorization", "Basic dTpw"}};
    const TagReadResult result = readNow(reader, server.url("/music/song.mp3"), auth, true);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.tags->title, QStringLiteral("Fixture mp3"));
    EXPECT_TRUE(result.tags->picture.has_value());
    ASSERT_TRUE(result.tags->duration.has_value());
    EXPECT_GT(result.tags->duration->count(), 100000);  // the length comes from the size
    EXPECT_LT(reader.httpBytesFetched(), file.size() / 10);
    // Without this, the loop below would pass when no request was recorded at all.
    ASSERT_FALSE(server.requests().isEmpty());
    for (const auto& request : server.requests()) {
        // The caller's headers must go with each range request, not just the first.
        EXPECT_EQ(request.header("authorization"), "Basic dTpw");
        EXPECT_TRUE(request.header("range").startsWith("bytes="));
    }

    // A server that ignores ranges: the transfer is dropped once the bytes are there.
    ranges = false;
    TagReader plain;
    const TagReadResult whole = readNow(plain, server.url("/music/song.mp3"));
    ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
    EXPECT_EQ(whole.tags->title, QStringLiteral("Fixture mp3"));

    // This path takes the handler's 404 branch, and the status must reach the error text.
    const TagReadResult missing = readNow(plain, server.url("/music/none.mp3"));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error, QStringLiteral("HTTP 404"));
    EXPECT_FALSE(readNow(plain, QStringLiteral("http://127.0.0.1:1/closed.mp3")).ok());
}

TEST(TagReader, HostileRangeAnswersFailCleanly) {
    const QByteArray file = readAll(fixturePath("audio/tagged.flac"));
    FakeHttpServer server;
    ASSERT_TRUE(server.start());
    // Each path answers ranges wrongly in its own way.
    server.setHandler([&](const RecordedRequest& request) {
        // Starts from a correct partial answer, so each name below spoils just one aspect of it.
        ScriptedResponse r = serveFile(file, request, true);
        const QString name = request.path.section('/', -1);
        // Replaces the value only where the header is present; a 416 or whole-file answer has none
        // and stays unchanged.
        const auto setRange = [&](const QByteArray& value) {
            for (auto& header : r.headers) {
                if (header.first == "Content-Range")
                    header.second = value;
            }
        };
        // In turn: an emptied range, a start of 7 whatever was asked, an absurd total size, a body
        // cut off halfway, and 200000 surplus bytes.
        if (name == "no-range.flac")
            setRange("");
        else if (name == "wrong-start.flac")
            setRange("bytes 7-100/" + QByteArray::number(file.size()));
        else if (name == "huge.flac")
            setRange("bytes 0-" + QByteArray::number(r.body.size() - 1) + "/999999999999");
        else if (name == "short.flac")
            r.truncateAt = r.body.size() / 2;
        else if (name == "too-much.flac")
            r.body += QByteArray(200000, 'x');
        return r;
    });
    TagReader reader;
    for (const char* name : {"no-range.flac", "wrong-start.flac", "huge.flac", "short.flac", "too-much.flac"}) {
        SCOPED_TRACE(name);
        const TagReadResult result = readNow(reader, server.url(QStringLiteral("/") + name));
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.error.isEmpty());
    }
    // The five reads share one budget of five file sizes plus 350000 bytes. Fetching on towards
    // the claimed total of 999999999999 would break it.
    EXPECT_LT(reader.httpBytesFetched(), 5 * (file.size() + 70000));
}
