// The baseline of the launch benchmark: the barest Qt Quick window (one QML rectangle with
// a line of text) on the same platform and renderer as the program. Prints the local time
// of its first frame, in the program's log format, and ends.

#include <QDateTime>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\n"
        "Rectangle { anchors.fill: parent; color: \"#f4f4f4\"\n"
        "  Text { anchors.centerIn: parent; text: \"Hello\"; font.pixelSize: 24 } }\n",
        QUrl());
    QQuickWindow window;
    window.resize(1200, 800);
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root)
        return 1;
    root->setParentItem(window.contentItem());
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &app,
        [] {
            QTextStream(stdout) << "First frame "
                                << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                << Qt::endl;
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    window.show();
    return app.exec();
}
