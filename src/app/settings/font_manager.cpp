#include "settings/font_manager.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/logger.h"
#include "core/ordered_json.h"
#include "core/path_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace vestrel {

namespace {

const QString kFontMapName = QStringLiteral("font_map.json");

// Only a bare name of a file inside the fonts directory is accepted, from the map as from
// an import; the map itself, its kept-aside copy and its temporary files are no fonts.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
           name != kFontMapName && !name.startsWith(kFontMapName + QLatin1Char('.'));
}

}  // namespace

namespace {

// Families that exist only because an imported file brought them in.
QSet<QString>& importedOnlyFamilies() {
    static auto* families = new QSet<QString>();
    return *families;
}

}  // namespace

QStringList installedFontFamilies() {
    static const QStringList installed = [] {
        QStringList families = QFontDatabase::families();
        families.removeIf([](const QString& family) { return importedOnlyFamilies().contains(family); });
        return families;
    }();
    return installed;
}

int registerFontFamily(const QString& family, const QList<QByteArray>& fontFiles) {
    int faces = 0;
    QStringList realFamilies;
    const QStringList before = QFontDatabase::families();
    for (const QByteArray& data : fontFiles) {
        const int id = QFontDatabase::addApplicationFontFromData(data);
        if (id < 0)
            continue;
        ++faces;
        for (const QString& real : QFontDatabase::applicationFontFamilies(id)) {
            if (!realFamilies.contains(real) && real != family)
                realFamilies << real;
            if (!before.contains(real))
                importedOnlyFamilies().insert(real);
        }
    }
    if (!realFamilies.isEmpty())
        QFont::insertSubstitutions(family, realFamilies);
    return faces;
}

QStringList& importedFonts() {
    static auto* list = new QStringList();
    return *list;
}

FontManager::FontManager() {
    m_fontMapFile = appSupportDir() + QStringLiteral("/fonts/") + kFontMapName;
    initFile(m_fontMapFile, false);
    const QJsonObject stored = readJsonMapFileSync(m_fontMapFile);
    if (stored.isEmpty())
        return;
    QFile file(m_fontMapFile);
    const QStringList order =
        file.open(QIODevice::ReadOnly) ? orderedObjectKeys(file.readAll()) : QStringList(stored.keys());
    for (const QString& family : order) {
        const QJsonValue value = stored.value(family);
        if (!value.isArray()) {
            logger().output(QStringLiteral("[FontManager] Ignoring family ") + family +
                            QStringLiteral(": its files are not a list"));
            continue;
        }
        QStringList names;
        for (const QJsonValue& entry : value.toArray()) {
            if (entry.isString() && isPlainFileName(entry.toString()))
                names << entry.toString();
            else
                logger().output(QStringLiteral("[FontManager] Ignoring a file entry of family ") + family +
                                QStringLiteral(" that is not a plain file name"));
        }
        fontMap.append({family, names});
    }
}

QString FontManager::fontsDir() const { return appSupportDir() + QStringLiteral("/fonts"); }

const QStringList* FontManager::filesOf(const QString& family) const {
    for (const auto& [name, files] : fontMap) {
        if (name == family)
            return &files;
    }
    return nullptr;
}

bool FontManager::isListedByOtherFamily(const QString& fileName, const QString& family) const {
    for (const auto& [name, files] : fontMap) {
        if (name != family && files.contains(fileName))
            return true;
    }
    return false;
}

bool FontManager::isListedAnywhere(const QString& fileName) const {
    return std::any_of(fontMap.begin(), fontMap.end(), [&](const auto& e) { return e.second.contains(fileName); });
}

// "name (2).ttf", "name (3).ttf", ...: the first name no family lists and no file has.
QString FontManager::freeFileName(const QString& baseName) const {
    const QFileInfo info(baseName);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
        if (!isListedAnywhere(candidate) && !QFileInfo::exists(fontsDir() + QLatin1Char('/') + candidate))
            return candidate;
    }
}

bool FontManager::writeMap() {
    QList<OrderedJsonMember> members;
    for (const auto& [family, files] : fontMap)
        members.append({family, encodeJsonValue(QJsonArray::fromStringList(files))});
    QString error;
    if (writeFileAtomically(m_fontMapFile, encodeOrderedObject(members), &error))
        return true;
    logger().output(QStringLiteral("Cannot write ") + m_fontMapFile + QStringLiteral(": ") + error);
    return false;
}

void FontManager::registerFiles(const QString& family, const QStringList& fileNames) {
    QList<QByteArray> data;
    for (const QString& name : fileNames) {
        QFile file(fontsDir() + QLatin1Char('/') + name);
        if (file.exists() && file.open(QIODevice::ReadOnly))
            data << file.readAll();
    }
    registerFontFamily(family, data);
}

QCoro::Task<> FontManager::loadFonts() {
    for (const auto& [family, files] : fontMap) {
        registerFiles(family, files);
        if (!importedFonts().contains(family))
            importedFonts() << family;
    }
    co_return;
}

QCoro::Task<std::optional<QString>> FontManager::addFonts(const QString& family, const QStringList& sourcePaths) {
    const auto previousMap = fontMap;
    QStringList copied;                              // new files of this call, removed again when a later step fails
    QList<std::pair<QString, QByteArray>> replaced;  // files written over, put back then
    QStringList added;
    const auto rollBack = [&](const QString& error) {
        for (const QString& name : copied)
            QFile::remove(fontsDir() + QLatin1Char('/') + name);
        for (const auto& [path, bytes] : replaced)
            writeFileAtomically(path, bytes);
        fontMap = previousMap;
        logger().output(QStringLiteral("[FontManager] Import of ") + family + QStringLiteral(" undone: ") + error);
        return std::optional<QString>(error);
    };
    for (const QString& source : sourcePaths) {
        const QString baseName = QFileInfo(source).fileName();
        if (!isPlainFileName(baseName))
            co_return rollBack(QStringLiteral("Not a font file: ") + source);
        const bool taken = isListedByOtherFamily(baseName, family) || added.contains(baseName);
        const QString name = taken ? freeFileName(baseName) : baseName;
        QFile input(source);
        if (!input.open(QIODevice::ReadOnly))
            co_return rollBack(QStringLiteral("Cannot read ") + source + QStringLiteral(": ") + input.errorString());
        const QByteArray bytes = input.readAll();
        if (input.error() != QFileDevice::NoError)
            co_return rollBack(QStringLiteral("Cannot read ") + source + QStringLiteral(": ") + input.errorString());
        const QString path = fontsDir() + QLatin1Char('/') + name;
        QFile previous(path);
        const bool existed = previous.exists();
        if (existed && previous.open(QIODevice::ReadOnly))
            replaced.append({path, previous.readAll()});
        QString error;
        if (!writeFileAtomically(path, bytes, &error))
            co_return rollBack(QStringLiteral("Cannot copy ") + source + QStringLiteral(": ") + error);
        if (!existed)
            copied << name;
        auto entry = std::find_if(fontMap.begin(), fontMap.end(), [&](const auto& e) { return e.first == family; });
        if (entry == fontMap.end())
            fontMap.append({family, QStringList{name}});
        else
            entry->second << name;
        added << name;
    }
    if (!writeMap())
        co_return rollBack(QStringLiteral("Cannot write ") + m_fontMapFile);
    registerFiles(family, added);
    co_return std::nullopt;
}

QCoro::Task<> FontManager::deleteFonts(const QString& family) {
    const auto entry = std::find_if(fontMap.begin(), fontMap.end(), [&](const auto& e) { return e.first == family; });
    if (entry == fontMap.end())
        co_return;
    const QStringList files = entry->second;
    fontMap.erase(entry);
    for (const QString& name : files) {
        const QString path = fontsDir() + QLatin1Char('/') + name;
        if (isListedAnywhere(name) || !QFileInfo::exists(path))
            continue;
        if (!QFile::remove(path))
            logger().output(QStringLiteral("[FontManager] Cannot delete ") + path);
    }
    importedFonts().removeAll(family);
    writeMap();
    QFont::removeSubstitutions(family);
}

FontManager& fontManager() {
    static auto* instance = new FontManager();
    return *instance;
}

}  // namespace vestrel
