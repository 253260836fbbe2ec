#include "shell/license_registry.h"

#include <QFile>

namespace vestrel {

LicenseRegistry& LicenseRegistry::instance() {
    static LicenseRegistry registry;
    return registry;
}

void LicenseRegistry::addLicense(QString package, std::function<QString()> text) {
    m_entries.append({std::move(package), std::move(text)});
}

QString LicenseRegistry::licenseText(const QString& usesLine, const QString& sourceUrl, const QString& assetPath) {
    QFile asset(assetPath);
    const QString body = asset.open(QIODevice::ReadOnly) ? QString::fromUtf8(asset.readAll()) : QString();
    return usesLine + QStringLiteral("\n\nSource code: ") + sourceUrl + QStringLiteral("\n\n") +
           QString(62, QLatin1Char('-')) + QStringLiteral("\n\n") + body + QLatin1Char('\n');
}

void LicenseRegistry::registerLicenses() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    LicenseRegistry& registry = instance();
    registry.addLicense(QStringLiteral("libmpv"), [] {
        return licenseText(QStringLiteral("This application uses libmpv from the MPV project."),
                           QStringLiteral("https://github.com/mpv-player/mpv"),
                           QStringLiteral(":/assets/licenses/libmpv-license.txt"));
    });
    registry.addLicense(QStringLiteral("FFmpeg"), [] {
        return licenseText(QStringLiteral("This application uses FFmpeg."),
                           QStringLiteral("https://git.ffmpeg.org/ffmpeg.git"),
                           QStringLiteral(":/assets/licenses/ffmpeg-license.txt"));
    });
}

}  // namespace vestrel
