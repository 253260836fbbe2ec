/*
 * Keeps licence texts as deferred readers: registration walks the built-in catalogue once and
 * stores a closure per entry, and a resource is opened only when its closure is called.
 */
#include "shell/license_registry.h"

#include "license_catalog.h"

#include <QFile>

namespace vestrel {

LicenseRegistry& LicenseRegistry::instance() {
    static LicenseRegistry registry;
    return registry;
}

void LicenseRegistry::addLicense(QStringList packages, std::function<QString()> text) {
    m_entries.append({std::move(packages), std::move(text)});
}

void LicenseRegistry::registerLicenses() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    for (const LicenseCatalogEntry& item : kLicenseCatalog) {
        const QString resource = QString::fromUtf8(item.resource);
        // The path is captured by value because the closure outlives this loop pass; a resource
        // that cannot be opened gives an empty text.
        instance().addLicense({QString::fromUtf8(item.package)}, [resource] {
            QFile file(resource);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        });
    }
}

}  // namespace vestrel
