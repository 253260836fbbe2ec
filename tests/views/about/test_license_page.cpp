// The licence page: the entries grouped by package, the search over the package names,
// the selection that follows it, and the texts the build collected for every library the
// program links.

#include "qt_printers.h"

#include "shell/license_registry.h"
#include "views/about/license_page_controller.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace vestrel;

namespace {

LicenseRegistry sampleRegistry() {
    LicenseRegistry registry;
    registry.addLicense({QStringLiteral("zlib")}, [] { return QStringLiteral("zlib text"); });
    registry.addLicense({QStringLiteral("Qt"), QStringLiteral("qtbase")},
                        [] { return QStringLiteral("Qt first\n\n \nQt second\nline"); });
    registry.addLicense({QStringLiteral("ALSA")}, [] { return QStringLiteral("alsa text"); });
    registry.addLicense({QStringLiteral("qtbase")}, [] { return QStringLiteral("qtbase own"); });
    return registry;
}

QStringList texts(const QVariantList& paragraphs) {
    QStringList out;
    for (const QVariant& p : paragraphs) {
        const QVariantMap map = p.toMap();
        out << (map.value("startsEntry").toBool() ? "|" : "") + map.value("text").toString();
    }
    return out;
}

TEST(LicensePage, SearchMatchesAnyPartWithoutCaseSortsAndSelectsTheFirstMatch) {
    const LicenseRegistry registry = sampleRegistry();
    LicensePageController page;
    page.load(registry);
    EXPECT_EQ(page.shownPackages(), (QStringList{"ALSA", "Qt", "qtbase", "zlib"}));
    EXPECT_EQ(page.selectedPackage(), "ALSA");

    const std::tuple<const char*, QStringList, const char*> cases[] = {
        {"QT", {"Qt", "qtbase"}, "Qt"},
        {"BAS", {"qtbase"}, "qtbase"},
        {"l", {"ALSA", "zlib"}, "ALSA"},
        {"nothing", {}, ""},
        {"", {"ALSA", "Qt", "qtbase", "zlib"}, "ALSA"},
    };
    for (const auto& [search, shown, selected] : cases) {
        page.setSearchText(search);
        EXPECT_EQ(page.shownPackages(), shown) << search;
        EXPECT_EQ(page.selectedPackage(), selected) << search;
    }
    page.setSearchText("nothing");
    EXPECT_TRUE(page.selectedParagraphs().isEmpty());
}

TEST(LicensePage, SelectionShowsEveryEntryOfThePackageSplitIntoParagraphs) {
    const LicenseRegistry registry = sampleRegistry();
    LicensePageController page;
    page.load(registry);
    QSignalSpy selected(&page, &LicensePageController::selectedPackageChanged);

    page.selectPackage("qtbase");
    EXPECT_EQ(page.selectedPackage(), "qtbase");
    EXPECT_EQ(selected.count(), 1);
    // The shared entry and the package's own, a divider before the second.
    EXPECT_EQ(texts(page.selectedParagraphs()), (QStringList{"Qt first", "Qt second\nline", "|qtbase own"}));
    EXPECT_EQ(texts(page.paragraphsOf("Qt")), (QStringList{"Qt first", "Qt second\nline"}));

    // A name that is not shown (filtered out or unknown) cannot be selected.
    page.setSearchText("z");
    page.selectPackage("Qt");
    page.selectPackage("unknown");
    EXPECT_EQ(page.selectedPackage(), "zlib");
    EXPECT_TRUE(page.paragraphsOf("unknown").isEmpty());
}

TEST(LicensePage, EmptyRegistryShowsNothingAndSelectsNothing) {
    LicensePageController page;
    page.load(LicenseRegistry());
    page.setSearchText("q");
    EXPECT_TRUE(page.shownPackages().isEmpty());
    EXPECT_EQ(page.selectedPackage(), "");
}

// The texts come from the packages installed where the program was built: every library
// the program links is there once, with its own copyright and licence text.
TEST(LicenseRegistryTexts, HoldTheProgramAndEveryLinkedLibraryWithItsCopyrightText) {
    LicenseRegistry::registerLicenses();
    LicenseRegistry::registerLicenses();
    LicensePageController page;
    page.load();
    EXPECT_EQ(page.shownPackages(),
              (QStringList{"FFmpeg", "libmpv", "QCoro", "Qt", "QtKeychain", "SDL2", "SQLite", "TagLib", "Vestrel"}));
    const std::pair<const char*, const char*> markers[] = {
        {"Vestrel", "GNU GENERAL PUBLIC LICENSE"},
        {"Qt", "The Qt Company"},
        {"QCoro", "Daniel"},
        {"libmpv", "mpv"},
        {"TagLib", "TagLib"},
        {"QtKeychain", "qtkeychain"},
        {"SDL2", "Sam Lantinga"},
        {"SQLite", "public domain"},
        {"FFmpeg", "FFmpeg"},
    };
    for (const auto& [package, marker] : markers) {
        const QString text = texts(page.paragraphsOf(package)).join("\n\n");
        EXPECT_TRUE(text.startsWith(QStringLiteral("This application uses ") + package) ||
                    text.startsWith(QStringLiteral("Vestrel ")))
            << package;
        EXPECT_TRUE(text.contains(marker, Qt::CaseInsensitive)) << package << " lacks " << marker;
    }
}

}  // namespace
