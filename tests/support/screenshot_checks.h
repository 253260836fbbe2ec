#pragma once
// What the screenshot tests share: where the pictures go, and the check that a user can
// see every text of a panel (each inside the panel, the panel inside the window).

#include "qml_test_view.h"

#include <QByteArray>
#include <QList>
#include <QQuickItem>
#include <QString>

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

// <build>/screenshots, created when missing.
QString screenshotDir();
// The visible text items of `item` and below.
void collectTexts(QQuickItem* item, QList<QQuickItem*>* texts);
// Every text of `panel` lies inside it, and it lies inside the window (test failures). With
// `scrolling`, only what the clipping lists and views let through counts, so rows scrolled
// out of sight are left out.
void expectInside(QmlTestView& view, QQuickItem* panel, bool scrolling = false);
// Grabs the window after `settleMs` and saves it as <screenshotDir>/<name>.png.
void saveScreenshot(QmlTestView& view, const QString& name, int settleMs = 60);

}  // namespace vestrel::test
