// The baseline of the launch benchmark: the barest Qt Quick window (one QML rectangle with
// a line of text) on the same platform and renderer as the program. Prints the local time
// of its first frame, in the program's log format; given a number of milliseconds, waits
// that long after the frame and prints its resident memory in kilobytes ("Resident <kB>"),
// as the benchmark reads the program's once it has settled; then ends.

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

namespace {

// VmRSS of /proc/self/status, in kilobytes.
qint64 residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const int settleMs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : -1;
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
        [settleMs] {
            QTextStream(stdout) << "First frame "
                                << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                << Qt::endl;
            if (settleMs < 0) {
                QCoreApplication::exit(0);
                return;
            }
            QTimer::singleShot(settleMs, [] {
                QTextStream(stdout) << "Resident " << residentKilobytes() << Qt::endl;
                QCoreApplication::exit(0);
            });
        },
        Qt::SingleShotConnection);
    window.show();
    return app.exec();
}
