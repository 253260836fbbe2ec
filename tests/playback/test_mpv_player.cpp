// The libmpv player and the engine on top of it, with real files and the null audio output.

#include "temp_app_dir.h"

#include "playback/mpv_player.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QCoreApplication>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

class MpvPlayback : public test::TempAppDir {
protected:
    static void SetUpTestSuite() {
        MpvPlayer::extraOptions = {{"ao", "null"}, {"ao-null-untimed", "yes"}};
    }
};

TEST_F(MpvPlayback, OpensSeeksAndTakesTheEqualizer) {
    MpvPlayer player;
    ASSERT_TRUE(player.isValid());
    bool loaded = false;
    QObject::connect(&player, &MediaPlayer::fileLoaded, [&] { loaded = true; });
    const QString file = test::fixturePath("audio/tagged.mp3");
    const HttpHeaders none;
    const std::optional<std::chrono::milliseconds> start;
    ASSERT_TRUE(QCoro::waitFor(player.open(file, none, start, false)));
    ASSERT_TRUE(waitUntil([&] { return loaded && player.duration() > 0us; }));
    QCoro::waitFor(player.seek(500ms));
    EXPECT_TRUE(waitUntil([&] { return std::chrono::abs(player.position() - 500ms) < 50ms; }));
    EXPECT_TRUE(QCoro::waitFor(player.setAudioFilter("superequalizer=1b=1.995:2b=1.000")));
    EXPECT_FALSE(QCoro::waitFor(player.setAudioFilter("nosuchfilter=1")));
    EXPECT_TRUE(QCoro::waitFor(player.setAudioFilter("")));
}

}  // namespace
