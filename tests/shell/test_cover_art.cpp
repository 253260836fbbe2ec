// The cover view in a real (offscreen) window: what it shows for each kind of picture, the
// load it starts, the size it decodes at (off the UI thread), and a new image after the
// picture is rewritten or the image cache is cleared.

#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/logger.h"
#include "core/path_utils.h"
#include "shell/cover_art_source.h"
#include "shell/cover_image_provider.h"
#include "shell/picture_load_scheduler.h"
#include "shell/picture_loader.h"
#include "songs/cover_picture.h"
#include "songs/cover_picture_handle.h"

#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace vestrel;

namespace {

// Shows CoverArt items in a real window and checks both the chosen content and what is finally
// drawn. A test writes an image to the picture cache or to a path, wraps the record in a handle
// and passes it to QML as a context property. CoverArtSource then picks the content and a source
// URL, and the image provider decodes the picture. Decoding runs off the UI thread, so tests wait
// in the event loop for the image status and do not read it at once.
class CoverArtView : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        setSourceType(SourceType::local);
        pictureLoadScheduler().clear();
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine must know the import path and the provider before the first CoverArt is
        // created, since its import and its image URLs are resolved through them.
        registerCoverImageProvider(view.engine());
        view.resize(400, 200);
        view.show();
    }
    void TearDown() override { pictureLoadScheduler().clear(); }

    // A record whose cache file holds `image` as JPEG.
    CoverPicturePtr cached(const QString& key, const QImage& image) {
        // The cache file is named by the MD5 of the key inside the folder of the current source
        // type, so changing the source type after this call would look in another folder.
        const QString file = getPicturesPath(sourceType()) + QLatin1Char('/') + md5Hex(key);
        QDir().mkpath(getPicturesPath(sourceType()));
        // The file name has no extension, so the format has to be given. JPEG is lossy, so colours
        // read back later are close but not equal.
        image.save(file, "JPG");
        return CoverPicture::form(key);
    }

    // A cover view of `size` showing `picture` (and `path` when given), inside the window.
    QQuickItem* cover(const CoverPicturePtr& picture, const QString& path = {}, double size = 50) {
        // Each cover gets its own context, so several covers in one test keep their own picture,
        // path and size.
        auto* context = new QQmlContext(view.engine(), &view);
        // A null record is passed as an invalid QVariant, so QML sees no picture at all instead of
        // a handle around null.
        context->setContextProperty("testPicture",
                                    picture ? QVariant::fromValue(CoverPictureHandle(picture)) : QVariant());
        context->setContextProperty("testPath", path);
        context->setContextProperty("testSize", size);
        QQmlComponent component(view.engine());
        component.setData("import Vestrel\nCoverArt { picture: testPicture; path: testPath; size: testSize }",
                          QUrl("qrc:/cover_test.qml"));
        auto* item = qobject_cast<QQuickItem*>(component.create(context));
        // A check that goes on after failing, because the helper has to return a value. Callers
        // that need the item assert it themselves.
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (item)
            item->setParentItem(view.contentItem());
        return item;
    }
    static int content(QQuickItem* cover) { return cover->property("content").toInt(); }
    static QQuickItem* image(QQuickItem* cover) { return cover->findChild<QQuickItem*>("coverImage"); }
    static bool waitForImage(QQuickItem* cover) {
        // A failed decode does not reach this status, so such a cover waits the full five seconds
        // and gives false.
        return QTest::qWaitFor([cover] { return cover->property("imageStatus").toInt() == 1; }, 5000);  // Ready
    }

    QQuickView view;
};

// The QML property is read as an int, so the enum values are converted once here for the
// comparisons.
constexpr int kEmpty = int(CoverArtSource::Content::Empty);
constexpr int kImage = int(CoverArtSource::Content::Image);
constexpr int kMusicNote = int(CoverArtSource::Content::MusicNote);

}  // namespace

TEST_F(CoverArtView, ShowsTheCachedPictureDecodedAtFourTimesItsSizeOffTheUiThread) {
    QImage large(600, 600, QImage::Format_RGB32);
    large.fill(QColor(40, 90, 160));
    // The counter is shared by the whole process, so only its growth says anything about this
    // test.
    const int decodesBefore = CoverImageProvider::decodeCount();
    QQuickItem* view = cover(cached("/music/a.mp3", large));
    ASSERT_TRUE(view);
    EXPECT_EQ(content(view), kImage);
    ASSERT_TRUE(waitForImage(view));
    // The picture is 600 pixels wide and the view 50, so a width of 200 shows that the decoder was
    // asked for the smaller size instead of scaling down after a full decode.
    EXPECT_EQ(image(view)->implicitWidth(), 200) << "50 x 4 pixels wide, not the whole picture";
    EXPECT_FALSE(view->property("showsMusicNote").toBool());
    EXPECT_GT(CoverImageProvider::decodeCount(), decodesBefore);
    // Not compared with an earlier value: no test running before this one may have decoded on the
    // UI thread either.
    EXPECT_EQ(CoverImageProvider::uiThreadDecodeCount(), 0);
}

TEST_F(CoverArtView, LoadsAnUnloadedPictureAndShowsItWhenDone) {
    const QString song = path("song.flac");
    QFile::copy(test::fixturePath("audio/tagged.flac"), song);
    const CoverPicturePtr picture = CoverPicture::form(song);
    QQuickItem* view = cover(picture);
    ASSERT_TRUE(view);
    // Read before the event loop runs again, so the load started by the view cannot have finished
    // yet.
    EXPECT_EQ(content(view), kEmpty) << "an empty square while it loads";
    ASSERT_TRUE(waitForImage(view));
    EXPECT_EQ(content(view), kImage);
    EXPECT_TRUE(picture->isLoaded && picture->hasFile);

    // A path shows its file at once; the record behind it is not loaded for it.
    const CoverPicturePtr unloaded = CoverPicture::form(path("other.flac"));
    QImage replacement(30, 30, QImage::Format_RGB32);
    replacement.fill(Qt::green);
    replacement.save(path("replacement.png"));
    // The path takes precedence over the record, so the file is shown at once and the record stays
    // unloaded.
    QQuickItem* byPath = cover(unloaded, path("replacement.png"));
    EXPECT_EQ(content(byPath), kImage);
    ASSERT_TRUE(waitForImage(byPath));
    EXPECT_FALSE(unloaded->isLoaded);
}

TEST_F(CoverArtView, MusicNoteWithoutAPicture) {
    const CoverPicturePtr noCover = CoverPicture::form(path("plain.wav"));
    // The flags are set by hand, so the view treats the record as finished and starts no load.
    noCover->isLoaded = true;  // loaded, no file
    const CoverPicturePtr broken = CoverPicture::form("/music/broken.mp3");
    // The record claims a file and the file exists, so the failure comes only when it is decoded.
    test::writeAll(broken->filePath(), "not an image");
    broken->isLoaded = broken->hasFile = true;

    QQuickItem* none = cover(nullptr);
    QQuickItem* withoutFile = cover(noCover);
    QQuickItem* undecodable = cover(broken);
    EXPECT_EQ(content(none), kMusicNote);
    EXPECT_EQ(content(withoutFile), kMusicNote);
    EXPECT_TRUE(none->property("showsMusicNote").toBool());
    EXPECT_TRUE(withoutFile->property("showsMusicNote").toBool());
    // The content follows the record's flags and is still an image here. The music note appears
    // later, when the decode has failed.
    EXPECT_EQ(content(undecodable), kImage);
    EXPECT_TRUE(QTest::qWaitFor([undecodable] { return undecodable->property("showsMusicNote").toBool(); }, 5000))
        << "a cache file that cannot be decoded shows the music note";
    EXPECT_TRUE(QTest::qWaitFor([&] { return logger().logText().contains(broken->filePath() + " not shown"); }, 5000));
}

TEST_F(CoverArtView, ARewrittenPictureOrAClearedCacheGivesANewImage) {
    QImage first(100, 100, QImage::Format_RGB32);
    first.fill(Qt::red);
    const CoverPicturePtr picture = cached("/music/edited.mp3", first);
    QQuickItem* view = cover(picture);
    ASSERT_TRUE(waitForImage(view));
    const QUrl before = view->findChild<CoverArtSource*>()->source();

    // The tag editor writes a new picture and raises the version.
    QImage second(100, 100, QImage::Format_RGB32);
    second.fill(Qt::blue);
    second.save(picture->filePath(), "JPG");
    // QML keeps an image as long as its URL stays the same, so overwriting the file is not enough.
    // Raising the version has to change the URL.
    picture->versionNotifier().setValue(1);
    const QUrl afterEdit = view->findChild<CoverArtSource*>()->source();
    EXPECT_NE(afterEdit, before);
    ASSERT_TRUE(waitForImage(view));

    clearImageCache();
    // The version has not moved this time, so the URL must also change when only the cache is
    // cleared.
    EXPECT_NE(view->findChild<CoverArtSource*>()->source(), afterEdit);
    ASSERT_TRUE(waitForImage(view));
}

TEST_F(CoverArtView, ScreenshotShowsPicturesAndTheMusicNote) {
    QImage art(300, 200, QImage::Format_RGB32);
    art.fill(QColor(200, 80, 40));
    const CoverPicturePtr picture = cached("/music/shot.mp3", art);
    QQmlComponent component(view.engine());
    auto* context = new QQmlContext(view.engine(), &view);
    context->setContextProperty("testPicture", QVariant::fromValue(CoverPictureHandle(picture)));
    component.setData(R"(
        import QtQuick
        import Vestrel
        Rectangle {
            width: 400; height: 200; color: "#dddddd"
            Row {
                x: 10; y: 10; spacing: 20
                CoverArt { size: 80; picture: testPicture; radius: 12; elevation: 4 }
                CoverArt { size: 80; picture: testPicture }
                CoverArt { size: 80; radius: 12; color: "white"; iconColor: "#555555" }
                CoverArt { size: 40; color: "white"; iconColor: "#aa0000" }
            }
            Item { x: 10; y: 110; width: 160; height: 80
                CoverArt { anchors.fill: parent; picture: testPicture; radius: 8 } }
        }
    )",
                      QUrl("qrc:/shot.qml"));
    auto* scene = qobject_cast<QQuickItem*>(component.create(context));
    ASSERT_TRUE(scene) << component.errorString().toStdString();
    scene->setParentItem(view.contentItem());
    // Adds up the differences of the three channels and allows less than 30 for JPEG loss: (205,
    // 75, 45) against (200, 80, 40) gives 15 and passes.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
    };
    const QColor orange(200, 80, 40);
    QImage shot;
    // Covers appear once decoded; the window is grabbed until they do.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shot = view.grabWindow();
            // The points are cover centres. The first cover spans 10 to 90, the second starts at
            // 10 + 80 + 20 = 110 and has its centre at 150, and the parent-filling one lies in the
            // box at (10, 110) with its centre at (90, 150).
            return near(shot.pixelColor(50, 50), orange) && near(shot.pixelColor(150, 50), orange) &&
                   near(shot.pixelColor(90, 150), orange);
        },
        5000))
        << "the rounded, the square and the parent-filling cover show the picture";
    // The fourth cover starts at x = 10 + 3 x (80 + 20) = 310 and is 40 wide, so this point falls
    // on the note and the next one near the lower right corner, outside it.
    EXPECT_TRUE(near(shot.pixelColor(326, 38), QColor(0xaa, 0, 0))) << "the music note in its icon colour";
    EXPECT_TRUE(near(shot.pixelColor(345, 45), Qt::white)) << "on the surface colour";
    QDir().mkpath(VESTREL_BIN_DIR "/../screenshots");
    // The checks above do not stop the test, so the picture is also saved when a colour is wrong.
    // The platform name in the file name keeps runs on different platforms apart.
    shot.save(VESTREL_BIN_DIR "/../screenshots/cover_art_widget_" + QGuiApplication::platformName() + ".png");
}
