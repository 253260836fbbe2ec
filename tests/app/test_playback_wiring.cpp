// The start-up wiring hands the library's playback slots to the process-wide engine, and
// QML sees that engine as the singleton Playback.

#include "await_task.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "core/app_globals.h"
#include "library/library.h"
#include "library/library_hooks.h"
#include "playback/mpv_player.h"
#include "playback/playback_engine.h"
#include "service_wiring.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>

using namespace vestrel;

namespace {

// Keeps the event loop turning until the condition holds or ten seconds have passed. The condition
// is asked once more on the way out, so the result is the state at return: false after a timeout,
// unless it came true during the last round.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

class PlaybackWiring : public test::TempAppDir {
protected:
    // The test puts its own library into the process-wide slot, so it is taken out again before
    // the next test.
    void TearDown() override { setLibrary(nullptr); }
};

TEST_F(PlaybackWiring, LibrarySlotsReachTheEngineAndQmlSeesIt) {
    // Selects mpv's null audio output, so no sound device is needed. It is set before the wiring
    // runs, ahead of any player made there.
    MpvPlayer::extraOptions = {{"ao", "null"}};
    connectServices();
    setSourceType(SourceType::local);
    auto library = std::make_shared<Library>();
    setLibrary(library);
    const QString file = path("one.mp3");
    test::writeAll(file, test::readAll(test::fixturePath("audio/tagged.mp3")));
    SongTags tags;
    tags.title = "One";
    const auto song = std::make_shared<Song>(tags, file, Song::Options{.path = file});
    // The path is the song's id, its map key and the entry in the saved queue below; all three
    // must be the same string for the queue to find the song.
    library->songMap.insert(file, song);
    library->songList.append(song);
    test::writeAll(path("local/play_queue_state.json"), R"({"playQueue":[")" + file.toUtf8() + R"("]})");

    libraryHooks().loadPlaybackStates();
    ASSERT_TRUE(waitUntil([] { return audioHandler().currentSongNotifier().value() != nullptr; }));
    EXPECT_EQ(audioHandler().currentSongNotifier().value(), song);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The properties are bindings, so this one object follows later changes of the engine and need
    // not be created again.
    component.setData(R"(
        import QtQml
        import Vestrel
        QtObject {
            property string title: Playback.currentSong.title
            property int count: Playback.playQueueModel.count
            property bool playing: Playback.playing
            property int mode: Playback.playMode
            property real volume: Playback.volume
            property var bands: Playback.equalizer.frequencyLabels
        })",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("title").toString(), "One");
    EXPECT_EQ(object->property("count").toInt(), 1);
    EXPECT_FALSE(object->property("playing").toBool());
    EXPECT_DOUBLE_EQ(object->property("volume").toDouble(), 0.3);
    EXPECT_EQ(object->property("bands").toStringList().size(), 10);

    libraryHooks().justClearPlayQueue();
    EXPECT_EQ(object->property("count").toInt(), 0);
    EXPECT_EQ(object->property("title").toString(), "");
    // The test itself writes only play_queue_state.json, so this file shows that the program saved
    // its state.
    EXPECT_TRUE(QFile::exists(path("local/play_state.json")));

    // The screens' "clear the queue" (clearing the data, signing out of the active server)
    // goes to the engine of their services, which is the same engine.
    test::writeAll(path("local/play_queue_state.json"), R"({"playQueue":[")" + file.toUtf8() + R"("]})");
    // Fills the queue again, from 0 songs to 1, because the checks after the second clear would
    // otherwise pass on a queue that was already empty.
    libraryHooks().loadPlaybackStates();
    ASSERT_TRUE(waitUntil([&] { return object->property("count").toInt() == 1; }));
    test::awaitTask(test::services().engine().clear());
    EXPECT_EQ(object->property("count").toInt(), 0);
    EXPECT_TRUE(audioHandler().playQueue().isEmpty());
}

}  // namespace
