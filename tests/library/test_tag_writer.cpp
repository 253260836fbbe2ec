// Tag writing with TagLib: every format of the committed fixtures written and read back
// with the tag reader, fields cleared, and failed writes that leave the file untouched.

#include "audio_fixtures.h"
#include "await_task.h"
#include "qt_printers.h"
#include "temp_app_dir.h"

#include "library/tag_reader.h"
#include "library/tag_writer.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QImage>

#include <sys/stat.h>

using namespace vestrel;
using namespace vestrel::test;

TEST_F(TempAppDir, EveryFormatWritesItsTagsAndClearsThem) {
    const QByteArray cover = pngOf(Qt::blue);
    for (const char* ext : kTaggedFormats) {
        SCOPED_TRACE(ext);
        const QString file = path(QStringLiteral("song.") + ext);
        writeAll(file, readAll(fixturePath(QStringLiteral("audio/tagged.") + ext)));
        const SongTags before = readBack(file);

        SongTags tags;
        tags.title = QStringLiteral("新的标题 ") + ext;
        tags.artist = QStringLiteral("Artist A/Artist B");
        tags.album = QStringLiteral("Another Album");
        tags.albumArtist = QStringLiteral("Another Band");
        tags.genre = QStringLiteral("Jazz");
        tags.year = 1999;
        tags.track = 5;
        tags.trackTotal = 9;
        tags.disc = 2;
        tags.discTotal = 3;
        tags.lyrics = QStringLiteral("[00:01.00]新的歌词\n[00:02.00]second line");
        tags.picture = cover;
        const TagWriteResult written = TagWriter::writeLocalFile(file, tags);
        ASSERT_TRUE(written.ok) << written.error.toStdString();

        const SongTags after = readBack(file);
        EXPECT_EQ(after.title, tags.title);
        EXPECT_EQ(after.artist, tags.artist);
        EXPECT_EQ(after.album, tags.album);
        EXPECT_EQ(after.albumArtist, tags.albumArtist);
        EXPECT_EQ(after.genre, tags.genre);
        EXPECT_EQ(after.year, 1999);
        EXPECT_EQ(after.track, 5);
        EXPECT_EQ(after.trackTotal, 9);
        EXPECT_EQ(after.disc, 2);
        EXPECT_EQ(after.discTotal, 3);
        EXPECT_EQ(after.lyrics, tags.lyrics);
        EXPECT_EQ(after.picture, cover);
        // The audio is what it was.
        EXPECT_EQ(after.format, before.format);
        EXPECT_EQ(after.sampleRate, before.sampleRate);
        EXPECT_EQ(after.duration, before.duration);

        // Absent fields are removed; an absent picture leaves the cover alone.
        SongTags onlyTitle;
        onlyTitle.title = QStringLiteral("Only a title");
        onlyTitle.artist = QString();
        ASSERT_TRUE(TagWriter::writeLocalFile(file, onlyTitle).ok);
        const SongTags cleared = readBack(file);
        EXPECT_EQ(cleared.title, onlyTitle.title);
        for (const auto& text : {cleared.artist, cleared.album, cleared.albumArtist, cleared.genre, cleared.lyrics})
            EXPECT_FALSE(text.has_value()) << text->toStdString();
        for (const auto& number : {cleared.year, cleared.track, cleared.trackTotal, cleared.disc, cleared.discTotal})
            EXPECT_FALSE(number.has_value()) << *number;
        EXPECT_EQ(cleared.picture, cover);
        EXPECT_EQ(cleared.duration, before.duration);
    }
}

TEST_F(TempAppDir, AFailedWriteLeavesTheFileByteIdentical) {
    SongTags tags;
    tags.title = QStringLiteral("Never written");
    tags.picture = pngOf(Qt::red);
    const QByteArray mp3 = readAll(fixturePath(QStringLiteral("audio/tagged.mp3")));
    // Root ignores permissions, so a read-only folder cannot make the write fail here; a
    // name at the file system's length limit leaves no room for the temporary file that
    // is renamed over the song, which fails the same way at the same step.
    const QString longName = QString(251, QLatin1Char('n')) + QStringLiteral(".mp3");
    struct Case {
        QString name;
        QByteArray content;
    };
    const Case cases[] = {
        {QStringLiteral("notes.mp3"), QByteArray("this is not audio at all, only a few words of text")},
        {QStringLiteral("empty.flac"), QByteArray()},
        {QStringLiteral("song.txt"), mp3},
        {QStringLiteral("wrong.ogg"), mp3},
        {longName, mp3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        const QString file = path(c.name);
        writeAll(file, c.content);
        const TagWriteResult result = TagWriter::writeLocalFile(file, tags);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(readAll(file), c.content);
    }
    EXPECT_FALSE(TagWriter::writeLocalFile(path("missing.mp3"), tags).ok);
    EXPECT_FALSE(QFile::exists(path("missing.mp3")));
    EXPECT_FALSE(TagWriter::writeLocalFile(QStringLiteral("https://example.invalid/a.mp3"), tags).ok);
    // Nothing is left beside the songs.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), std::size(cases));
}

TEST_F(TempAppDir, WritingOnAWorkerKeepsTheFilePermissions) {
    const QString file = path("song.flac");
    writeAll(file, readAll(fixturePath(QStringLiteral("audio/tagged.flac"))));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const auto permissions = QFile::permissions(file);
    SongTags tags;
    tags.title = QStringLiteral("From a worker");
    const TagWriteResult result = test::awaitTask(TagWriter::write(file, tags));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(readBack(file).title, tags.title);
    EXPECT_EQ(QFile::permissions(file), permissions);
}

// A write builds the new file beside the song and renames it over the song: the song's name
// then leads to a new file, and a reader that had the old one open still reads it whole,
// byte for byte, instead of a file changing under it.
TEST_F(TempAppDir, AWriteReplacesTheFileInsteadOfEditingItInPlace) {
    for (const char* format : {"mp3", "flac", "m4a", "ogg", "opus"}) {
        SCOPED_TRACE(format);
        const QString file = path(QStringLiteral("song.") + QLatin1String(format));
        const QByteArray original = readAll(fixturePath(QStringLiteral("audio/tagged.") + QLatin1String(format)));
        writeAll(file, original);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
        QFile reader(file);
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

        SongTags tags;
        tags.title = QStringLiteral("Replaced");
        const TagWriteResult result = TagWriter::writeLocalFile(file, tags);
        ASSERT_TRUE(result.ok) << result.error.toStdString();

        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "the song was edited in place";
        EXPECT_EQ(reader.readAll(), original) << "the file an open reader holds changed";
        EXPECT_EQ(readBack(file).title, tags.title);
    }
}
