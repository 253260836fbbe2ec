#pragma once
// Fonts the user imported under a family name of their choice. The files live in the
// "fonts" directory of the application-support directory; "fonts/font_map.json" remembers
// which files make up which family, in the order the families were added.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace vestrel {

// Registers font files with Qt and makes `family` an alias of the families they hold, so
// QML and widgets can ask for the user's name. A family without readable faces is still
// accepted. Returns the number of faces registered.
int registerFontFamily(const QString& family, const QList<QByteArray>& fontFiles);

// The families registered in this run; the font picker lists them.
QStringList& importedFonts();
// The families the system has installed, read once per run: Qt's families without those
// that only imported font files brought in.
QStringList installedFontFamilies();

class FontManager {
public:
    // Reads (or creates) the map file. Names in it that are not plain file names are ignored.
    FontManager();

    QString m_fontMapFile;
    // Family name to its file names, in the order the families were first added.
    QList<std::pair<QString, QStringList>> fontMap;

    QString fontsDir() const;
    const QStringList* filesOf(const QString& family) const;

    // Registers every family of the map, also those whose files have all gone.
    QCoro::Task<> loadFonts();
    // Copies every file into the fonts directory, records them for `family` in the map and
    // only then registers them under that name. A file whose name another family already
    // uses is stored under a new name. The caller lists the family in `importedFonts`.
    // When a copy or the map fails, the copies made so far
    // are removed, the map stays as it was, nothing is registered, and the error returns.
    QCoro::Task<std::optional<QString>> addFonts(const QString& family, const QStringList& sourcePaths);
    // Forgets `family`, deletes its files that no other family lists and drops its name
    // from the running program, so nothing new is drawn in it. Its faces stay loaded until
    // the program ends: Qt 6.4 frees a removed face under text still showing it, and
    // crashes. A family not in the map changes nothing.
    QCoro::Task<> deleteFonts(const QString& family);

private:
    void registerFiles(const QString& family, const QStringList& fileNames);
    bool isListedByOtherFamily(const QString& fileName, const QString& family) const;
    bool isListedAnywhere(const QString& fileName) const;
    QString freeFileName(const QString& baseName) const;
    bool writeMap();
};

// The process-wide font manager, created on first use.
FontManager& fontManager();

}  // namespace vestrel
