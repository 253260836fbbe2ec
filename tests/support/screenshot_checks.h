#pragma once
// What the screenshot tests share: where the pictures go, and the check that a user can
// see every text of a panel (each inside the panel, the panel inside the window).

#include "qml_test_view.h"
#include "temp_app_dir.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include <memory>

namespace vestrel::test {

// A window whose pages have enough colour and text behind a dialog for the blur to show,
// with the dialog and message layers above them.
inline const QByteArray kScreenshotWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: "#FF202124"
        Item {
            id: pages
            anchors.fill: parent
            Rectangle { x: 0; y: 0; width: 220; height: parent.height; color: "#FF2B2D31" }
            Repeater {
                model: 8
                Text {
                    x: 24; y: 80 + index * 44
                    text: ["Home", "Songs", "Artists", "Albums", "Folders", "Playlists", "Recently", "Settings"][index]
                    color: "white"; font.pixelSize: 18
                }
            }
            Grid {
                x: 260; y: 80; columns: 4; spacing: 24
                Repeater {
                    model: 8
                    Rectangle {
                        width: 170; height: 170; radius: 8
                        color: Qt.hsla(index / 8, 0.55, 0.5, 1)
                        Text { anchors.centerIn: parent; text: "Album " + (index + 1); color: "white"; font.pixelSize: 20 }
                    }
                }
            }
        }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
        CenterOverlayLayer { anchors.fill: parent }
    })";

// A window holding one page type `%1` over the whole window, with the option-sheet,
// dialog and message layers above it (fill in the type with QString::arg).
inline const QByteArray kPageWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: "#FF202124"
        Item {
            id: pages
            anchors.fill: parent
            %1 { anchors.fill: parent }
        }
        OptionSheetLayer { anchors.fill: parent }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
        CenterOverlayLayer { anchors.fill: parent }
    })";

// Forgets every picture record, load and decoded image: the cache files of an earlier
// test are gone with its directory.
void forgetPictures();

// <build>/screenshots, created when missing.
QString screenshotDir();
// The visible text items of `item` and below.
void collectTexts(QQuickItem* item, QList<QQuickItem*>* texts);
// The texts of `panel` drawn outside it, each with where it was drawn; with `scrolling` as
// for expectInside.
QStringList textsOutside(QQuickItem* panel, bool scrolling = false);
// Every text of `panel` lies inside it, and it lies inside the window (test failures). With
// `scrolling`, only what the clipping lists and views let through counts, so rows scrolled
// out of sight are left out.
void expectInside(QmlTestView& view, QQuickItem* panel, bool scrolling = false);
// Every cover view under `item` that is visible has settled: its picture is decoded and
// shown, or it shows the music note (none is still loading).
bool coversSettled(QQuickItem* item);
// Writes a square cover picture to `path` (format from its suffix, else `format`): a diagonal
// gradient from `from` to `to` with a pale disc in the middle. False when it cannot be written.
bool writeCoverPicture(const QString& path, int size, const QColor& from, const QColor& to, int discAlpha,
                       const char* format = nullptr);
// The colour drawn at `at` (in `item`'s coordinates), from a fresh grab of the window.
QColor colorAt(QmlTestView& view, QQuickItem* item, QPointF at);
// The contrast ratio of two opaque colours, 1 to 21, from their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);
// Grabs the window after `settleMs` and saves it as <screenshotDir>/<name>.png.
void saveScreenshot(QmlTestView& view, const QString& name, int settleMs = 60);

// The fixture of the page screenshot tests, run once per language ("en", "zh"): a local
// source, no pictures from an earlier test, the normal view, the language, a short phone
// page slide; `show` opens a page type in `kPageWindow` with the cover provider.
class PageScreenshots : public TempAppDir, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override;

    bool zh() const { return QString::fromLatin1(GetParam()) == QLatin1String("zh"); }
    QString tr(const char* en, const char* zhText) const {
        return zh() ? QString::fromUtf8(zhText) : QString::fromLatin1(en);
    }
    void show(const char* page, int width, int height);
    // Saves <name>_<language>.png after the 200 ms colour changes.
    void save(const QString& name);

    std::unique_ptr<QmlTestView> view;
};

}  // namespace vestrel::test
