// The tag editor end to end on copies of the tagged fixtures: the file, the record, the
// database row, the lyrics, the cover and the index after an edit; refused input and a
// failed write that leave everything as it was.

#include "audio_fixtures.h"
#include "await_task.h"
#include "center_message_recorder.h"
#include "playback_engine_access.h"
#include "playback_fixture.h"
#include "qt_printers.h"
#include "test_services.h"

#include "collections/artist_album_manager.h"
#include "library/library.h"
#include "library/tag_reader.h"
#include "lyrics/lyric_model.h"
#include "shell/color_manager.h"
#include "shell/song_options.h"
#include "views/songs/edit_metadata_controller.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QImage>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

using namespace vestrel;

namespace {

// Edits songs backed by real files. addFixture() puts a copy into the library and its database,
// run() performs the edit, and reloaded() reads the row back, so a test can compare file, record
// and database independently.
class EditMetadata : public test::PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        // The engine is dereferenced here, so the base SetUp has to come first.
        test::services().setEngine(*engine);
        // Takes the place of the confirmation dialog: it notes the title it was asked with and
        // replies with `answer`, which a test can flip between edits.
        test::services().dialogStandIns().confirm = [this](QString title) -> QCoro::Task<bool> {
            questions << title;
            co_return answer;
        };
    }
    void TearDown() override {
        test::services().dialogStandIns() = {};
        songScreenHooks() = {};
        PlaybackFixture::TearDown();
    }

    // A copy of the fixture of `ext` as a library song, stored in "metadata.db".
    SongPtr addFixture(const char* ext) {
        // The path doubles as the song's key in songMap, so two songs need two different files.
        const QString file = path(QStringLiteral("music/song.") + ext);
        test::writeAll(file, test::readAll(test::fixturePath(QStringLiteral("audio/tagged.") + ext)));
        SongTags tags = test::readBack(file);
        // The record carries no picture bytes, so a cover seen after an edit has to come from
        // somewhere else, namely the file.
        tags.picture.reset();
        auto song = std::make_shared<Song>(tags, file, Song::Options{.path = file});
        library->songMap.insert(file, song);
        library->songList.append(song);
        // Saved at once, because reloaded() finds nothing but what is in the database.
        test::awaitTask(library->saveMetadata());
        return song;
    }

    // The song as a new library reads it from "metadata.db".
    SongPtr reloaded(const QString& id) {
        // A separate Library, as the fixture's own one would return the song from memory and hide
        // a missing database write. An unknown id yields a null pointer.
        auto fresh = std::make_shared<Library>();
        test::awaitTask(fresh->load());
        return fresh->songMap.value(id);
    }

    MetadataEditOutcome run(const SongPtr& song, const MetadataEdit& edit) {
        return test::awaitTask(tryWriteMetadata(test::services(), song, edit));
    }

    QStringList questions;
    bool answer = true;
    test::CenterMessageRecorder messages;
};

TEST_F(EditMetadata, EveryFormatIsWrittenStoredAndRefreshed) {
    const QByteArray cover = test::pngOf(QColor(0, 0, 255));
    const QString coverFile = path("new-cover.png");
    test::writeAll(coverFile, cover);
    int index = 0;
    for (const char* ext : test::kTaggedFormats) {
        SCOPED_TRACE(ext);
        const SongPtr song = addFixture(ext);
        const SongTags before = test::readBack(*song->path);
        // Replaces the cover at indexes 0, 2, 4 and so on and leaves it alone at the others, so
        // both paths are covered in one loop.
        const bool replaceCover = index++ % 2 == 0;
        // The colour check at the end relies on this song getting the blue cover, so "mp2" must
        // stay at an even index of kTaggedFormats.
        if (std::string_view(ext) == "mp2")  // its cover is replaced
            PlaybackEngineTestAccess::setCurrentSong(*engine, song);

        MetadataEdit edit = metadataEditOf(*song);
        EXPECT_EQ(edit.title, before.title.value_or(QString()));
        edit.title = QStringLiteral("新的标题 ") + ext;
        edit.artist = QStringLiteral("Edited Artist");
        edit.album = QStringLiteral("Edited Album ") + ext;
        edit.albumArtist = QString();  // emptied: removed everywhere
        edit.genre = QStringLiteral("Jazz");
        // The surrounding spaces are deliberate: the stored year must still be the number 1999.
        edit.year = QStringLiteral(" 1999 ");
        edit.track = QStringLiteral("7");
        // An emptied number field means no value, not zero; the loop below expects nullopt.
        edit.disc = QString();
        edit.lyrics = QStringLiteral("[00:01.00]新的歌词\n[00:02.00]second line");
        if (replaceCover)
            edit.picturePath = coverFile;
        ASSERT_EQ(run(song, edit), MetadataEditOutcome::updated);

        const SongTags file = test::readBack(*song->path);
        const SongPtr stored = reloaded(song->id);
        ASSERT_TRUE(stored);
        // The file, the record in memory and the database row must agree, so the same expectations
        // run over all three.
        for (const SongTags* tags : std::initializer_list<const SongTags*>{&file, &song->tags, &stored->tags}) {
            EXPECT_EQ(tags->title, edit.title);
            EXPECT_EQ(tags->artist, edit.artist);
            EXPECT_EQ(tags->album, edit.album);
            EXPECT_EQ(tags->albumArtist, std::nullopt);
            EXPECT_EQ(tags->genre, edit.genre);
            EXPECT_EQ(tags->year, 1999);
            EXPECT_EQ(tags->track, 7);
            EXPECT_EQ(tags->disc, std::nullopt);
            EXPECT_EQ(tags->lyrics, edit.lyrics);
        }
        // When no picture was chosen, the embedded cover has to survive the tag write byte for
        // byte.
        EXPECT_EQ(file.picture, replaceCover ? OptionalBytes(cover) : before.picture);
        EXPECT_EQ(file.duration, before.duration);

        ASSERT_TRUE(song->parsedLyrics);
        ASSERT_FALSE(song->parsedLyrics->lines.empty());
        // The text without its "[00:01.00]" stamp shows that the lyrics were parsed again from the
        // edited field, not left from the old tags.
        EXPECT_EQ(song->parsedLyrics->lines.front().text, QString::fromUtf8("新的歌词"));
        // Exactly one notification for one edit: 0 would leave listeners with the old data, 2
        // would refresh them twice.
        EXPECT_EQ(song->editNotifier().value(), 1);
        EXPECT_EQ(song->picture()->versionNotifier().value(), 1);
        // The cover was loaded again from the file.
        EXPECT_TRUE(song->picture()->isLoaded);
        if (replaceCover) {
            EXPECT_EQ(test::readAll(song->picture()->filePath()), cover);
            EXPECT_EQ(song->picture()->averageColor, QColor(0, 0, 255));
        }
        EXPECT_TRUE(artistAlbumManager().albumByTitle(edit.album)) << "the index knows the new album";
    }
    EXPECT_EQ(questions.size(), std::size(test::kTaggedFormats));
    EXPECT_EQ(questions.first(), "Update Metadata");
    // QStringList(n, text) builds n equal entries, so this demands one success message per format
    // and no other message.
    EXPECT_EQ(messages.messages, QStringList(std::size(test::kTaggedFormats), "Update Successfully"));
    // The playing song's new cover recoloured the current colours.
    EXPECT_EQ(colorManager().currentCoverArtColor(), QColor(0, 0, 255));
}

TEST_F(EditMetadata, RefusedAndFailedEditsChangeNothing) {
    const SongPtr song = addFixture("flac");
    const QString file = *song->path;
    const QByteArray original = test::readAll(file);
    const SongTags tagsBefore = song->tags;
    // Compares the file byte for byte, so even a rewrite with equal tags would be noticed, then
    // checks record, database row and notifier. It applies only while the file still holds
    // `original`.
    const auto unchanged = [&](const char* why) {
        SCOPED_TRACE(why);
        EXPECT_EQ(test::readAll(file), original);
        EXPECT_EQ(song->tags.title, tagsBefore.title);
        EXPECT_EQ(song->tags.year, tagsBefore.year);
        EXPECT_EQ(reloaded(song->id)->tags.title, tagsBefore.title);
        EXPECT_EQ(song->editNotifier().value(), 0);
    };

    MetadataEdit edit = metadataEditOf(*song);
    edit.title = QStringLiteral("Never stored");
    // A trailing letter, a sign, a fraction and a bare hex prefix: a lenient parser could take the
    // leading digits of some of these, for example 2 from "2x".
    for (const char* bad : {"2x", "-3", "1.5", "0x"}) {
        MetadataEdit numbers = edit;
        numbers.track = QString::fromLatin1(bad);
        EXPECT_EQ(run(song, numbers), MetadataEditOutcome::refused) << bad;
    }
    EXPECT_TRUE(questions.isEmpty()) << "bad numbers are refused before asking";
    unchanged("bad numbers");

    // A file that is not a picture, and one that went away after it was chosen.
    const QString text = path("notes.png");
    // The name ends in .png while the content is text, so a check of the file extension alone
    // would let it through.
    test::writeAll(text, "plain words, no picture");
    for (const QString& picture : {text, path("gone.png")}) {
        MetadataEdit withPicture = edit;
        withPicture.picturePath = picture;
        EXPECT_EQ(run(song, withPicture), MetadataEditOutcome::refused);
    }
    unchanged("not a picture");

    // `edit` itself is valid here, so the user's no is the one thing that stops it.
    answer = false;
    EXPECT_EQ(run(song, edit), MetadataEditOutcome::cancelled);
    unchanged("said no");
    answer = true;

    // The write fails: the file is no audio file any more.
    const QByteArray broken("not audio at all");
    // From here on unchanged() no longer fits, because the test itself replaced the file's bytes;
    // the same points are checked one by one below.
    test::writeAll(file, broken);
    EXPECT_EQ(run(song, edit), MetadataEditOutcome::failed);
    EXPECT_EQ(test::readAll(file), broken);
    // A failed file write must leave record and database at the old title, otherwise the library
    // would show tags that the file does not have.
    EXPECT_EQ(song->tags.title, tagsBefore.title);
    EXPECT_EQ(reloaded(song->id)->tags.title, tagsBefore.title);
    EXPECT_EQ(song->editNotifier().value(), 0);
    // Four bad numbers, two bad pictures and one failed write make seven messages; the cancelled
    // edit adds none.
    EXPECT_EQ(messages.messages,
              QStringList({"Year, track and disc must be whole numbers", "Year, track and disc must be whole numbers",
                           "Year, track and disc must be whole numbers", "Year, track and disc must be whole numbers",
                           "The chosen file is not a picture", "The chosen file is not a picture", "Update failed"}));
}

TEST_F(EditMetadata, TheControllerClosesOnlyAfterAWriteAndTheMessageOutlivesIt) {
    const SongPtr song = addFixture("mp3");
    // Held by pointer so that the test can destroy it in the middle of an edit.
    auto controller = std::make_unique<EditMetadataController>(test::services());
    controller->setSong(song);
    int closes = 0;
    QObject::connect(controller.get(), &EditMetadataController::closeRequested, [&] { ++closes; });

    controller->setField("year", "20x1");
    EXPECT_EQ(test::awaitTask(controller->confirmAndWait()), MetadataEditOutcome::refused);
    EXPECT_EQ(closes, 0);

    // A picked file that is not a picture is refused at once; the previous choice stays.
    controller->choosePicture(QUrl::fromLocalFile(test::fixturePath("audio/tagged.mp3")));
    // Nothing had been chosen before, so the previous choice is the empty path.
    EXPECT_EQ(controller->picturePath(), "");

    // Clears the invalid "20x1" left in the field, which would get the next attempt refused as
    // well.
    controller->setField("year", "");
    controller->setField("title", "Written after the dialog closed");
    test::services().dialogStandIns().confirm = [](QString) -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return true;
    };
    // The dialog goes while the edit waits for the confirmation.
    QCoro::Task<MetadataEditOutcome> running = controller->confirmAndWait();
    // The edit is now parked in the 20 ms sleep. Whatever it uses afterwards, such as the song and
    // the field values, must not depend on the controller being alive.
    controller.reset();
    EXPECT_EQ(test::awaitTask(std::move(running)), MetadataEditOutcome::updated);
    EXPECT_EQ(song->tags.title, "Written after the dialog closed");
    EXPECT_EQ(song->tags.year, std::nullopt);
    EXPECT_EQ(messages.messages.last(), "Update Successfully");
}

// The file's text fields as TagLib reads them, key by key.
QMap<QString, QStringList> fieldsOf(const QString& file) {
    // Reads through TagLib directly instead of the application's tag reader, so a mistake shared
    // by that reader and the writer cannot hide. A file that cannot be opened gives an empty map.
    const TagLib::FileRef ref(QFile::encodeName(file).constData());
    QMap<QString, QStringList> fields;
    if (ref.isNull())
        return fields;
    for (const auto& [key, values] : ref.file()->properties()) {
        // Values stay a list: two artists and one artist named "A/B" would look alike once joined.
        QStringList texts;
        for (const TagLib::String& value : values)
            texts.append(QString::fromUtf8(value.toCString(true)));
        fields.insert(QString::fromUtf8(key.toCString(true)), texts);
    }
    return fields;
}

TEST_F(EditMetadata, WhatTheUserDidNotTouchIsWrittenBackAsItWas) {
    // Each format's file holds two artists, two album artists and two genres as separate
    // values, totals and a full date; the record comes from the database, which keeps no
    // totals, as it does after every start.
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(MetadataEdit&);
        // Keys left out of the before-and-after comparison. The track row names two and expects no
        // exact text; its number and total are checked through readBack() instead.
        QStringList changedKeys;
        // A slash in the edited text separates values: "X/Y/Z" must end up as three ARTIST
        // entries.
        QMap<QString, QStringList> expected;  // of the changed keys, where exact
    } cases[] = {
        {"title",
         [](MetadataEdit& e) { e.title = QStringLiteral("Only The Title"); },
         {"TITLE"},
         {{"TITLE", {"Only The Title"}}}},
        {"year", [](MetadataEdit& e) { e.year = QStringLiteral("2022"); }, {"DATE"}, {{"DATE", {"2022"}}}},
        {"artists",
         [](MetadataEdit& e) { e.artist = QStringLiteral("X/Y/Z"); },
         {"ARTIST"},
         {{"ARTIST", {"X", "Y", "Z"}}}},
        {"genre", [](MetadataEdit& e) { e.genre = QStringLiteral("Pop"); }, {"GENRE"}, {{"GENRE", {"Pop"}}}},
        {"track", [](MetadataEdit& e) { e.track = QStringLiteral("4"); }, {"TRACKNUMBER", "TRACKTOTAL"}, {}},
    };
    for (const char* ext : {"mp3", "flac", "m4a", "ogg", "opus"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(ext) + " " + c.name);
            // Case and format both go into the name, for example multi-title.mp3, because the
            // library keeps the songs of all earlier rounds.
            const QString file = path(QStringLiteral("music/multi-") + c.name + QLatin1Char('.') + ext);
            test::writeAll(file, test::readAll(test::fixturePath(QStringLiteral("audio/tagged.") + ext)));
            {
                // The inner block destroys this FileRef, and with it the open file, before the
                // same path is read and edited below.
                TagLib::FileRef ref(QFile::encodeName(file).constData());
                ASSERT_FALSE(ref.isNull());
                TagLib::PropertyMap map = ref.file()->properties();
                map.replace("ARTIST", TagLib::StringList("Artist One").append("Artist Two"));
                map.replace("ALBUMARTIST", TagLib::StringList("Band One").append("Band Two"));
                map.replace("GENRE", TagLib::StringList("Rock").append("Jazz"));
                map.replace("DATE", TagLib::StringList("2021-06-15"));
                map.replace("TRACKNUMBER", TagLib::StringList("3/12"));
                map.replace("DISCNUMBER", TagLib::StringList("1/2"));
                // setProperties() changes the tags in memory; save() is what puts them on disk.
                ref.file()->setProperties(map);
                ASSERT_TRUE(ref.save());
            }
            // Taken from the saved file rather than from the values set above, since a format may
            // store them in a form of its own.
            const QMap<QString, QStringList> before = fieldsOf(file);
            ASSERT_EQ(before.value("ARTIST"), (QStringList{"Artist One", "Artist Two"}));

            SongTags tags = test::readBack(file);
            // The record joins several values with a slash. Writing that text back as a single
            // value would lose the separation, which the comparison below would catch.
            ASSERT_EQ(tags.artist, QStringLiteral("Artist One/Artist Two"));
            ASSERT_EQ(tags.trackTotal, 12);
            tags.picture.reset();
            library->songMap.insert(file, std::make_shared<Song>(tags, file, Song::Options{.path = file}));
            library->songList.append(library->songMap.value(file));
            test::awaitTask(library->saveMetadata());
            // Continues with the database copy, which lacks the totals, so a total of 12 after the
            // edit can only have been kept from the file.
            const SongPtr song = reloaded(file);
            ASSERT_TRUE(song);
            ASSERT_FALSE(song->tags.trackTotal.has_value()) << "the database keeps no totals";

            MetadataEdit edit = metadataEditOf(*song);
            c.change(edit);
            ASSERT_EQ(run(song, edit), MetadataEditOutcome::updated);

            const QMap<QString, QStringList> after = fieldsOf(file);
            // Walks the old keys, so a lost field shows up as an empty list against its former
            // values. Keys that are new after the edit are not looked at.
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (!c.changedKeys.contains(it.key())) {
                    EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
                }
            }
            for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            const SongTags read = test::readBack(file);
            // In the track case "3/12" becomes 4 with the total still 12, although the edit never
            // held a total; in the other cases the 3 stays.
            EXPECT_EQ(read.track, QString(c.name) == "track" ? 4 : 3);
            EXPECT_EQ(read.trackTotal, 12);
            EXPECT_EQ(read.disc, 1);
            EXPECT_EQ(read.discTotal, 2);
        }
    }
}

}  // namespace
