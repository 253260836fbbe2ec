#pragma once
// The licence texts the licence page shows, by package. A text is built only when it is
// asked for, so start-up reads no licence file.

#include <QList>
#include <QString>

#include <functional>

namespace vestrel {

struct LicenseEntry {
    QString package;
    std::function<QString()> text;
};

class LicenseRegistry {
public:
    static LicenseRegistry& instance();

    void addLicense(QString package, std::function<QString()> text);
    const QList<LicenseEntry>& entries() const { return m_entries; }

    // Registers libmpv and FFmpeg (once): a line naming what the program uses, the
    // address of its source, a rule of 62 hyphens and the licence asset.
    static void registerLicenses();
    // That layout around the asset at `assetPath` (read now).
    static QString licenseText(const QString& usesLine, const QString& sourceUrl, const QString& assetPath);

private:
    QList<LicenseEntry> m_entries;
};

}  // namespace vestrel
