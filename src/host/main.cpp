#include "host.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vestrel"));
    // Closing or hiding the only window never ends the process; the tray or the
    // window's own close action decides.
    QApplication::setQuitOnLastWindowClosed(false);

    vestrel::Host host;
    QString error;
    if (!host.start(&error)) {
        QTextStream(stderr) << "vestrel: " << error << '\n';
        return 1;
    }
    return app.exec();
}
