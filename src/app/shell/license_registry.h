#pragma once
// The licence texts the licence page shows. An entry names the packages it covers and
// builds its text only when asked, so start-up reads no licence file. The build collects
// the texts of the program and of the libraries it links from the installed packages.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vestrel {

struct LicenseEntry {
    QStringList packages;
    std::function<QString()> text;
};

class LicenseRegistry {
public:
    static LicenseRegistry& instance();

    void addLicense(QStringList packages, std::function<QString()> text);
    const QList<LicenseEntry>& entries() const { return m_entries; }

    // Registers the program's own licence and those of the libraries it links (once), in
    // the order the build collected them.
    static void registerLicenses();

private:
    QList<LicenseEntry> m_entries;
};

}  // namespace vestrel
