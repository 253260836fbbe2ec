/*
 * Starts the host under a QApplication and runs the event loop; a failed start prints its message
 * and exits with 1.
 */
#include "host.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vestrel"));

    vestrel::Host host;
    QString error;
    if (!host.start(&error)) {
        QTextStream(stderr) << "vestrel: " << error << '\n';
        return 1;
    }
    return app.exec();
}
