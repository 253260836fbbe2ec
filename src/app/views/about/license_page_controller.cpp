/*
 * Keeps three layers in step: the packages grouped from the registry, the names that match the
 * search, and the selected name. load() and setSearchText() both end in update(), which derives
 * the second and third layers from the first, while selectPackage() changes the selection alone.
 * Licence texts are held as callables and run when paragraphsOf() needs them, not while loading.
 */
#include "views/about/license_page_controller.h"

#include "shell/license_registry.h"

#include <QRegularExpression>

#include <algorithm>

namespace vestrel {

LicensePageController::LicensePageController(QObject* parent) : QObject(parent) {}

void LicensePageController::load() { load(LicenseRegistry::instance()); }

void LicensePageController::load(const LicenseRegistry& registry) {
    m_packages.clear();
    m_texts.clear();
    for (const LicenseEntry& entry : registry.entries()) {
        const int index = int(m_texts.size());
        // Each text is stored once and packages refer to it by index. If entry 0 names x and y and
        // entry 1 names y, x holds {0} and y holds {0, 1}.
        m_texts.append(entry.text);
        for (const QString& name : entry.packages) {
            auto it =
                std::find_if(m_packages.begin(), m_packages.end(), [&](const Package& p) { return p.name == name; });
            if (it == m_packages.end())
                m_packages.append({name, {index}});
            else
                it->entries.append(index);
        }
    }
    update();
}

void LicensePageController::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    update();
}

void LicensePageController::update() {
    // An empty search text is contained in every name, so it shows all packages.
    const QString needle = m_searchText.toLower();
    QStringList shown;
    for (const Package& package : std::as_const(m_packages)) {
        if (package.name.toLower().contains(needle))
            shown.append(package.name);
    }
    // Stable, so names that differ only in case keep the registry's order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    if (shown != m_shown) {
        m_shown = shown;
        emit shownPackagesChanged();
    }
    const QString first = m_shown.isEmpty() ? QString() : m_shown.first();
    if (first != m_selected) {
        m_selected = first;
        emit selectedPackageChanged();
    }
}

void LicensePageController::selectPackage(const QString& package) {
    if (package == m_selected || !m_shown.contains(package))
        return;
    m_selected = package;
    emit selectedPackageChanged();
}

QVariantList LicensePageController::paragraphsOf(const QString& package) const {
    // Lines holding only spaces or tabs count as blank: "a\n \t\nb" gives two paragraphs, "a\nb"
    // stays one.
    static const QRegularExpression blankLine(QStringLiteral("\\n(?:[ \\t]*\\n)+"));
    QVariantList paragraphs;
    auto it = std::find_if(m_packages.cbegin(), m_packages.cend(), [&](const Package& p) { return p.name == package; });
    if (it == m_packages.cend())
        return paragraphs;
    bool firstEntry = true;
    for (int index : it->entries) {
        bool startsEntry = !firstEntry;
        firstEntry = false;
        const QStringList parts = m_texts.at(index)().split(blankLine, Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            // A part of mere whitespace is dropped before startsEntry is cleared, so the divider
            // mark passes on to the entry's first real paragraph.
            const QString text = part.trimmed().isEmpty() ? QString() : part;
            if (text.isEmpty())
                continue;
            paragraphs.append(
                QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("startsEntry"), startsEntry}});
            startsEntry = false;
        }
    }
    return paragraphs;
}

}  // namespace vestrel
