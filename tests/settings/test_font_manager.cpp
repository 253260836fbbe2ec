// Imported fonts: the map file, copying and deleting files, registration under an alias.

#include "await_task.h"
#include "temp_app_dir.h"

#include "core/logger.h"
#include "settings/font_manager.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>

using namespace vestrel;

namespace {

// A real font that every machine running the tests has (fonts-dejavu-core).
const QString kRealFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");

class FontManagerTest : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        importedFonts().clear();
    }
    QString source(const QString& relative, const QByteArray& bytes) {
        const QString file = path("import/" + relative);
        test::writeAll(file, bytes);
        return file;
    }
    QByteArray mapBytes() { return test::readAll(path("fonts/font_map.json")); }
    QByteArray fontFile(const QString& name) { return test::readAll(path("fonts/" + name)); }
    std::optional<QString> add(FontManager& fonts, const QString& family, const QStringList& files) {
        return test::awaitTask(fonts.addFonts(family, files));
    }
};

TEST_F(FontManagerTest, MapFileIsCreatedAndReadInOrderKeepingOnlyPlainNames) {
    {
        FontManager fonts;
        EXPECT_EQ(mapBytes(), "{}");
        test::awaitTask(fonts.loadFonts());
        EXPECT_TRUE(importedFonts().isEmpty());
    }
    test::writeAll(path("fonts/font_map.json"),
                   R"({"Zed": ["z.ttf", "../escape.ttf", "sub/x.ttf", "..", "", 5, "ok.otf"],)"
                   R"( "Alpha": [], "Bad": "a.ttf", "Q\"u,o}te": ["q,]\".ttf"], "Mid": ["m.ttf"]})");
    FontManager fonts;
    const QList<std::pair<QString, QStringList>> expected{
        {"Zed", {"z.ttf", "ok.otf"}}, {"Alpha", {}}, {"Q\"u,o}te", {"q,]\".ttf"}}, {"Mid", {"m.ttf"}}};
    EXPECT_EQ(fonts.fontMap, expected);

    // Families whose files are all missing are still registered and listed, in map order.
    test::awaitTask(fonts.loadFonts());
    EXPECT_EQ(importedFonts(), (QStringList{"Zed", "Alpha", "Q\"u,o}te", "Mid"}));

    // Deleting never reaches outside the fonts directory.
    test::writeAll(path("escape.ttf"), "keep");
    test::awaitTask(fonts.deleteFonts("Zed"));
    EXPECT_TRUE(QFileInfo::exists(path("escape.ttf")));
    EXPECT_EQ(mapBytes(), R"({"Alpha":[],"Q\"u,o}te":["q,]\".ttf"],"Mid":["m.ttf"]})");
    EXPECT_EQ(importedFonts(), (QStringList{"Alpha", "Q\"u,o}te", "Mid"}));
}

TEST_F(FontManagerTest, AddAndDeleteWithNameClashes) {
    FontManager fonts;
    const QString a1 = source("one/Regular.ttf", "A-regular");
    const QString a2 = source("one/Bold.ttf", "A-bold");
    ASSERT_EQ(add(fonts, "A", {a1, a2}), std::nullopt);
    EXPECT_EQ(mapBytes(), R"({"A":["Regular.ttf","Bold.ttf"]})");
    EXPECT_EQ(fontFile("Regular.ttf"), "A-regular");

    // The same file again for A is listed twice.
    ASSERT_EQ(add(fonts, "A", {a1}), std::nullopt);
    EXPECT_EQ(mapBytes(), R"({"A":["Regular.ttf","Bold.ttf","Regular.ttf"]})");

    // Another family's file of the same name does not overwrite A's.
    const QString b1 = source("two/Regular.ttf", "B-regular");
    ASSERT_EQ(add(fonts, "B", {b1, b1}), std::nullopt);
    EXPECT_EQ(mapBytes(),
              R"({"A":["Regular.ttf","Bold.ttf","Regular.ttf"],"B":["Regular (2).ttf","Regular (3).ttf"]})");
    EXPECT_EQ(fontFile("Regular.ttf"), "A-regular");
    EXPECT_EQ(fontFile("Regular (2).ttf"), "B-regular");

    // A third family shares a name with A through the map (as an older run may have left it).
    fonts.fontMap.append(std::pair<QString, QStringList>{"C", {"Bold.ttf"}});
    importedFonts() << "A"
                    << "B"
                    << "C";

    // Deleting A removes its files once, keeps the one C lists and leaves B alone.
    test::awaitTask(fonts.deleteFonts("A"));
    EXPECT_FALSE(QFileInfo::exists(path("fonts/Regular.ttf")));
    EXPECT_EQ(fontFile("Bold.ttf"), "A-bold");
    EXPECT_EQ(fontFile("Regular (2).ttf"), "B-regular");
    EXPECT_EQ(mapBytes(), R"({"B":["Regular (2).ttf","Regular (3).ttf"],"C":["Bold.ttf"]})");
    EXPECT_EQ(importedFonts(), (QStringList{"B", "C"}));

    // A family that was never imported writes nothing.
    test::writeAll(path("fonts/font_map.json"), "{\"hand\":[]}");
    test::awaitTask(fonts.deleteFonts("Nobody"));
    EXPECT_EQ(mapBytes(), "{\"hand\":[]}");
}

TEST_F(FontManagerTest, AFontNamedLikeTheMapIsRefusedAndTheMapKept) {
    FontManager fonts;
    ASSERT_EQ(add(fonts, "A", {source("Regular.ttf", "A-regular")}), std::nullopt);
    const QByteArray map = mapBytes();
    for (const char* name : {"font_map.json", "font_map.json.corrupt"}) {
        SCOPED_TRACE(name);
        const auto error = add(fonts, "B", {source(QString::fromLatin1(name), "not a map")});
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(mapBytes(), map);
    }
    // Nor does a map entry of that name make the family own the map.
    test::writeAll(path("fonts/font_map.json"), R"({"C": ["font_map.json"]})");
    FontManager again;
    EXPECT_EQ(again.fontMap, (QList<std::pair<QString, QStringList>>{{"C", {}}}));
    test::awaitTask(again.deleteFonts("C"));
    EXPECT_EQ(mapBytes(), "{}");
}

TEST_F(FontManagerTest, FailedCopyReachesTheCallerAndUndoesTheImport) {
    FontManager fonts;
    ASSERT_EQ(add(fonts, "A", {source("Kept.ttf", "kept")}), std::nullopt);
    const QByteArray map = mapBytes();
    const QString good = source("Good.ttf", "good");
    const QString kept = source("again/Kept.ttf", "kept again");
    const auto error = add(fonts, "A", {good, kept, path("import/Missing.ttf"), source("Later.ttf", "later")});
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains("Missing.ttf")) << error->toStdString();
    for (const char* gone : {"Good.ttf", "Later.ttf"})
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("fonts/") + gone))) << gone;
    EXPECT_EQ(fontFile("Kept.ttf"), "kept") << "a file the family already had is put back";
    EXPECT_EQ(mapBytes(), map);
    EXPECT_EQ(fonts.fontMap, (QList<std::pair<QString, QStringList>>{{"A", {"Kept.ttf"}}}));

    ASSERT_EQ(add(fonts, "B", {source("Other.ttf", "other")}), std::nullopt);
    EXPECT_EQ(mapBytes(), R"({"A":["Kept.ttf"],"B":["Other.ttf"]})");
}

TEST_F(FontManagerTest, LoadedFamiliesAnswerToTheUsersName) {
    ASSERT_TRUE(QFileInfo::exists(kRealFont)) << "missing test font " << kRealFont.toStdString();
    {
        FontManager fonts;
        ASSERT_EQ(add(fonts, QStringLiteral("我的 Mono"), {kRealFont, path("import/gone.ttf")}).has_value(), true)
            << "the second file does not exist";
        ASSERT_EQ(add(fonts, QStringLiteral("我的 Mono"), {kRealFont}), std::nullopt);
    }
    FontManager fonts;  // a new run reads the map back
    test::awaitTask(fonts.loadFonts());
    EXPECT_EQ(importedFonts(), QStringList{QStringLiteral("我的 Mono")});
    const QFontInfo info(QFont(QStringLiteral("我的 Mono")));
    EXPECT_EQ(info.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(info.fixedPitch());
    EXPECT_NE(QFontInfo(QFont(QStringLiteral("Never Imported"))).family(), QStringLiteral("DejaVu Sans Mono"));
}

}  // namespace
