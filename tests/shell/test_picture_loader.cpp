// Loading cover pictures into their cache files and computing their colours: a picture is
// loaded once per key, records of one key all see it, an existing cache file is used
// without a load, and pictures that are not images or are too large are refused.

#include "await_task.h"
#include "fake_stream_client.h"
#include "gate.h"
#include "rclone_webdav_server.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/logger.h"
#include "core/path_utils.h"
#include "library/library_services.h"
#include "library/tag_reader.h"
#include "service_wiring.h"
#include "settings/client_factories.h"
#include "shell/picture_decoder.h"
#include "shell/picture_load_scheduler.h"
#include "shell/picture_loader.h"
#include "songs/cover_picture.h"
#include "sources/web_dav_client.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

using namespace vestrel;

namespace {

// Encodes in memory through a QBuffer, which has to be open for writing before save(). PNG keeps
// the colours exact; a test that asks for JPG has to allow for small differences.
QByteArray encoded(const QImage& image, const char* format = "PNG") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The format has an alpha channel, which the transparent pictures need. A new QImage holds
// undefined pixels until it is filled.
QImage filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The checksum PNG uses for its chunks: it starts with all bits set and is inverted at the end. It
// has to be right, or a reader could reject the made-up header for its checksum instead of its
// size.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : data) {
        crc ^= quint8(byte);
        // `0 - (crc & 1)` is either zero or all ones, so the polynomial is applied only when the
        // bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers type and data. A header chunk with
// 13 bytes of data is thus 4 + 4 + 13 + 4 = 25 bytes long.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    char length[4], crc[4];
    qToBigEndian(quint32(data.size()), length);
    qToBigEndian(crc32(type + data), crc);
    return QByteArray(length, 4) + type + data + QByteArray(crc, 4);
}

// A small PNG whose header claims width x height pixels.
QByteArray pngHeaderClaiming(quint32 width, quint32 height) {
    // The first eight bytes are only placeholders; the next two lines write the width and the
    // height over them in big-endian order.
    char header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 0, 0, 0};
    qToBigEndian(width, header);
    qToBigEndian(height, header + 4);
    // The byte counts are passed explicitly because the image data contains zero bytes, at which a
    // plain C string would end. The data does not hold the pixels the header claims, so the file
    // stays tiny whatever its stated size.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", QByteArray(header, 13)) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", {});
}

// A server whose covers arrive when the test opens the gate.
class SlowStreamClient : public test::FakeStreamClient {
public:
    using FakeStreamClient::FakeStreamClient;
    // One gate for all keys: every load waits until the test opens it, which keeps the scheduler's
    // slots occupied for as long as the test needs.
    test::Gate gate;
    QCoro::Task<std::optional<QByteArray>> getPictureBytes(QString key) override {
        co_await gate.wait();
        co_return co_await FakeStreamClient::getPictureBytes(key);
    }
};

// Counts the tag reads that reach the reader.
class CountingTagReader : public TagReader {
public:
    // Counts calls, including those that end without a picture, so an unchanged number proves that
    // the cache file was used.
    int reads = 0;
    QCoro::Task<TagReadResult> read(QString path, HttpHeaders headers, bool withPicture) override {
        ++reads;
        return TagReader::read(std::move(path), std::move(headers), withPicture);
    }
};

const QColor kGrey = QColor::fromRgba(CoverPicture::kGrey);

// Fixture for the path from a key to a colour: CoverPicture::form() makes a record, computeColor()
// loads its picture through the shared scheduler into a cache file, then decodes that file and
// stores the average. The source type, the clients, the record list and the scheduler are global,
// so they are put back around each test.
class PictureLoading : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        // Records and finished keys outlive a test. Without clearing both, a key used earlier
        // could count as loaded and its load would be skipped.
        globalPictureList() = {};
        pictureLoadScheduler().clear();
        setTagReader(&reader);
    }
    // The reader is a member of this fixture, so the global pointer to it has to be taken back
    // before the fixture is destroyed. The scheduler is cleared first, so nobody goes on waiting
    // for a load.
    void TearDown() override {
        pictureLoadScheduler().clear();
        setTagReader(nullptr);
        streamClient().reset();
        webDavClient().reset();
        setSourceType(SourceType::local);
    }

    // A record whose cache file already holds `bytes`.
    CoverPicturePtr cached(const QString& key, const QByteArray& bytes) {
        // The file is written before the record is made, because a record looks for its cache file
        // when it is formed. The file's name is the MD5 of the key in the folder of the current
        // source type, so the source type has to be set before this call.
        test::writeAll(getPicturesPath(sourceType()) + QLatin1Char('/') + md5Hex(key), bytes);
        return CoverPicture::form(key);
    }
    // The copy's path serves as the picture's key, and it lies in the temporary folder of the
    // test.
    QString copyFixture(const QString& name) {
        const QString target = path(QStringLiteral("music/") + name);
        QDir().mkpath(path("music"));
        QFile::copy(test::fixturePath(QStringLiteral("audio/") + name), target);
        return target;
    }
    bool logged(const QString& text) const { return logger().logText().contains(text); }

    CountingTagReader reader;
};

}  // namespace

TEST_F(PictureLoading, TagPictureLoadsOnceThenTheCacheFileIsUsedWithoutALoad) {
    const QString song = copyFixture("tagged.flac");  // carries a red (#FD0000) 2x2 PNG cover
    const CoverPicturePtr first = CoverPicture::form(song);
    ASSERT_FALSE(first->isLoaded);
    // computeColor() loads the picture itself when needed; nothing asked for it before. 253 is the
    // FD of the cover's colour.
    EXPECT_EQ(test::awaitTask(computeColor(first)), QColor(253, 0, 0));
    EXPECT_TRUE(first->isLoaded);
    EXPECT_TRUE(first->hasFile);
    EXPECT_TRUE(test::readAll(first->filePath()).startsWith("\x89PNG"));
    EXPECT_EQ(reader.reads, 1);

    // A record made afterwards finds the cache file: loaded at once, never read again.
    const CoverPicturePtr second = CoverPicture::form(song);
    EXPECT_TRUE(second->isLoaded && second->hasFile);
    test::awaitTask(loadPictureSafe(second));
    EXPECT_EQ(test::awaitTask(computeColor(second)), QColor(253, 0, 0));
    EXPECT_EQ(reader.reads, 1);

    // A file without a cover, and one that cannot be read: loaded, no file, grey.
    for (const QString& other : {copyFixture("tagged.wav"), path("music/missing.mp3")}) {
        // The two files fail in different ways but end alike. isLoaded means that the attempt is
        // over, not that there is a picture; hasFile tells that.
        SCOPED_TRACE(other.toStdString());
        const CoverPicturePtr none = CoverPicture::form(other);
        EXPECT_EQ(test::awaitTask(computeColor(none)), kGrey);
        EXPECT_TRUE(none->isLoaded);
        EXPECT_FALSE(none->hasFile);
        EXPECT_EQ(none->averageColor, kGrey);
        EXPECT_FALSE(QFile::exists(none->filePath()));
    }
}

TEST_F(PictureLoading, WebDavPictureIsReadWithTheShareAuthorisation) {
    test::writeAll(path("share/Music/song.mp3"), test::readAll(test::fixturePath("audio/tagged.mp3")));
    test::RcloneWebDavServer server(path("share"));
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    setSourceType(SourceType::webdav);
    connectServices();
    const QString song = server.origin() + "/Music/song.mp3";

    // Without the client there is no authorisation: the read is refused and logged.
    const CoverPicturePtr refused = CoverPicture::form(song);
    EXPECT_EQ(test::awaitTask(computeColor(refused)), kGrey);
    EXPECT_TRUE(refused->isLoaded && !refused->hasFile);

    webDavClient() = std::make_shared<WebDavClient>(server.url("/"), server.user(), server.password());
    // The refused attempt left the record marked as loaded. It has to be reset before its key is
    // read again, now with the client's authorisation.
    refused->reset();
    EXPECT_EQ(test::awaitTask(computeColor(refused)), QColor(253, 0, 0));
    EXPECT_TRUE(refused->hasFile);
    EXPECT_TRUE(test::readAll(refused->filePath()).startsWith("\x89PNG"));
}

TEST_F(PictureLoading, RecordsSharingAKeyAllSeeThePictureOfOneLoad) {
    setSourceType(SourceType::navidrome);
    auto client = std::make_shared<test::FakeStreamClient>(SourceType::navidrome);
    client->pictureBytes = encoded(filled({8, 8}, QColor(0, 0, 200)), "JPG");
    streamClient() = client;

    // Three songs of one album, three views asking at once.
    QList<CoverPicturePtr> album;
    // Three separate records with the same key, as three songs of one album have.
    for (int i = 0; i < 3; ++i)
        album.append(CoverPicture::form("album-7"));
    // A QCoro task starts running when it is created, so all three requests are made before the
    // first is awaited. Awaiting each inside the first loop would never let them overlap.
    std::vector<QCoro::Task<>> loads;
    for (int i = 0; i < 3; ++i)
        loads.push_back(loadPictureSafe(album[i], i));
    for (QCoro::Task<>& load : loads)
        test::awaitTask(std::move(load));

    EXPECT_EQ(client->pictureKeys, QStringList{"album-7"}) << "one load for the key";
    for (const CoverPicturePtr& song : album) {
        EXPECT_TRUE(song->isLoaded);
        EXPECT_TRUE(song->hasFile) << "every record of the key shows the picture";
        const QColor color = test::awaitTask(computeColor(song));
        // JPEG is lossy, so the blue value may differ from 200 by up to 3.
        EXPECT_LE(std::abs(color.blue() - 200), 3) << "not grey: " << color.name().toStdString();
    }

    // Without a client there is nothing to load and nothing to log.
    streamClient().reset();
    // The log's length is compared before and after, which catches any new entry whatever its
    // text.
    const qsizetype logSize = logger().logText().size();
    const CoverPicturePtr orphan = CoverPicture::form("no-client");
    EXPECT_EQ(test::awaitTask(computeColor(orphan)), kGrey);
    EXPECT_TRUE(orphan->isLoaded && !orphan->hasFile);
    EXPECT_EQ(logger().logText().size(), logSize);
}

TEST_F(PictureLoading, AverageAndDimmedColoursOfSmallPictures) {
    QImage halves = filled({20, 20}, Qt::black);
    // The painter is a temporary and ends with this statement, so the white half is finished
    // before the picture is encoded. Left alone, the other half stays black.
    QPainter(&halves).fillRect(10, 0, 10, 20, Qt::white);
    struct Case {
        const char* name;
        QByteArray bytes;
        QRgb average;
        bool dimmed;
    };
    // The expected averages are opaque ARGB values. Half black and half white gives 255 / 2 =
    // 127.5, which rounds to 128, or 80 in hex. White at alpha 128 counts as 255 * 128 / 255 =
    // 128, the same grey.
    const Case cases[] = {
        {"solid colour", encoded(filled({7, 5}, QColor(30, 60, 120))), 0xFF1E3C78, false},
        {"fully transparent counts as grey 128", encoded(filled({4, 4}, Qt::transparent)), 0xFF808080, false},
        {"half-transparent white counts premultiplied", encoded(filled({4, 4}, QColor(255, 255, 255, 128))), 0xFF808080,
         false},
        {"halves round away from zero", encoded(halves), 0xFF808080, false},
        {"bright cover is dimmed", encoded(filled({6, 6}, QColor(255, 240, 200))), 0xFFFFF0C8, true},
        {"near white is dimmed", encoded(filled({6, 6}, QColor(250, 250, 250))), 0xFFFAFAFA, true},
        {"not a picture", QByteArray("<html>sign in</html>"), CoverPicture::kGrey, false},
    };
    int key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own key, so no case sees the record or the cache file of another.
        const CoverPicturePtr picture = cached(QStringLiteral("/music/%1.mp3").arg(key++), c.bytes);
        ASSERT_TRUE(picture->hasFile);
        const QColor average = test::awaitTask(computeColor(picture));
        EXPECT_EQ(average.rgba(), c.average) << average.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(picture->averageColor, average);
        // An ASSERT, because the lines below read the optional's value.
        ASSERT_EQ(picture->dimmedColor.has_value(), c.dimmed);
        if (c.dimmed) {
            EXPECT_NEAR(lumaOf(*picture->dimmedColor), 200.0 / 255.0, 1e-4);
            EXPECT_EQ(picture->dimmedColor->alpha(), 255);
            // Same hue: every channel scaled by one factor.
            EXPECT_NEAR(picture->dimmedColor->redF() * average.greenF(),
                        picture->dimmedColor->greenF() * average.redF(), 1e-4);
        }
    }
    EXPECT_TRUE(logged("Not a picture")) << "a cache file that does not decode is logged";

    // No picture, and a record without a key.
    EXPECT_EQ(test::awaitTask(computeColor(nullptr)), kGrey);
    EXPECT_EQ(test::awaitTask(computeColor(CoverPicture::form(QString()))), kGrey);
}

TEST_F(PictureLoading, PicturesThatAreNotImagesOrTooLargeAreRefused) {
    // A server answering with a page instead of a picture: nothing stored.
    setSourceType(SourceType::emby);
    auto client = std::make_shared<test::FakeStreamClient>(SourceType::emby);
    client->pictureBytes = QByteArray("<!DOCTYPE html><html>Error 502</html>");
    streamClient() = client;
    const CoverPicturePtr page = CoverPicture::form("item-1");
    EXPECT_EQ(test::awaitTask(computeColor(page)), kGrey);
    EXPECT_TRUE(page->isLoaded);
    // The bytes are checked before they are written, so a refused answer leaves no file that a
    // later record could take for a picture.
    EXPECT_FALSE(page->hasFile);
    EXPECT_FALSE(QFile::exists(page->filePath()));
    EXPECT_TRUE(logged("Not a picture"));

    // A header claiming 100 megapixels: not stored, not decoded.
    const QByteArray huge = pngHeaderClaiming(10000, 10000);
    // Both functions return the reason for a refusal as text, and an empty text means the picture
    // was accepted.
    EXPECT_TRUE(checkPictureBytes(huge).contains("larger than the limit"));
    EXPECT_TRUE(storePictureFile(path("pictures/huge"), huge).contains("larger than the limit"));
    EXPECT_FALSE(QFile::exists(path("pictures/huge")));
    EXPECT_TRUE(checkPictureBytes(pngHeaderClaiming(4000, 4000)).isEmpty()) << "16 megapixels are fine";
    // Written straight into the cache, past the check made when storing, so the decoder has to
    // refuse it by itself.
    const CoverPicturePtr claimed = cached("claims-huge", huge);
    EXPECT_EQ(test::awaitTask(computeColor(claimed)), kGrey);
    EXPECT_TRUE(logged("pixels is larger than the limit"));

    // A cache file over 32 MiB is refused unread.
    const CoverPicturePtr big = cached("big", encoded(filled({4, 4}, Qt::red)));
    QFile file(big->filePath());
    // Growing the file to 33 MiB keeps the valid PNG at its start, so its size is the only reason
    // to refuse it. The record was formed while the file was still small.
    ASSERT_TRUE(file.resize(33 * 1024 * 1024));
    EXPECT_TRUE(decodePictureFile(big->filePath(), DecodeSize::original()).image.isNull());
    EXPECT_EQ(test::awaitTask(computeColor(big)), kGrey);
    EXPECT_TRUE(logged("bytes is larger than the limit"));
}

TEST_F(PictureLoading, ClearingTheSchedulerReleasesWaitersWithoutAColour) {
    setSourceType(SourceType::navidrome);
    auto client = std::make_shared<SlowStreamClient>(SourceType::navidrome);
    client->pictureBytes = encoded(filled({4, 4}, Qt::red));
    streamClient() = client;
    // Fills every slot of the scheduler with loads that wait at the gate. The returned tasks are
    // dropped, but their coroutines go on running.
    for (int i = 0; i < PictureLoadScheduler::kLimit; ++i)
        loadPictureSafe(CoverPicture::form(QStringLiteral("busy-%1").arg(i)));
    const CoverPicturePtr waiting = CoverPicture::form("waiting");
    // Runs until it waits for its turn in the queue, so it must be created before the clear for
    // there to be a waiter to release.
    QCoro::Task<QColor> color = computeColor(waiting);  // queued behind six loads

    pictureLoadScheduler().clear();  // a source switch
    EXPECT_EQ(test::awaitTask(std::move(color)), kGrey) << "the waiter goes on";
    EXPECT_FALSE(waiting->isLoaded) << "the next request loads it";
    EXPECT_FALSE(waiting->averageColor.has_value()) << "grey was not remembered as its colour";
    // Opened only after the clear, so the six old loads were still running when it happened. The
    // new request then has to load the picture and give its real colour, not the grey from before.
    client->gate.open();
    EXPECT_EQ(test::awaitTask(computeColor(waiting)), QColor(255, 0, 0));
}
