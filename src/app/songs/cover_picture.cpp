/*
 * Builds cover picture records and works out where their cache files lie. Creation runs from the
 * key to its digest and then to one existence test, which settles at once whether a load is still
 * needed; each record made through form also joins the shared list. Clearing a record puts it back
 * to needing a load, and reset then passes it to a single handler shared by all records.
 */
#include "songs/cover_picture.h"

#include "core/app_globals.h"
#include "core/path_utils.h"
#include "songs/cache_file_probe.h"

#include <QCryptographicHash>

namespace vestrel {

namespace {
std::function<void(const CoverPicture&)>& forgetKeyHandler() {
    static std::function<void(const CoverPicture&)> handler;
    return handler;
}
}  // namespace

QString md5Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QList<CoverPicturePtr>& globalPictureList() {
    static QList<CoverPicturePtr> list;
    return list;
}

CoverPicturePtr CoverPicture::form(const QString& key, const QString& knownDigest, std::optional<SourceType> source) {
    auto picture = std::make_shared<CoverPicture>(key, knownDigest.isEmpty() ? md5Hex(key) : knownDigest, source);
    globalPictureList().append(picture);
    return picture;
}

CoverPicture::CoverPicture(const QString& key, const QString& digest, std::optional<SourceType> source) : key(key) {
    if (key.isEmpty()) {
        isLoaded = true;
        averageColor = QColor::fromRgba(kGrey);
        return;
    }
    // An empty key has returned by now, so its record keeps the default source and an all-zero
    // digest, and filePath must test the key first.
    m_source = source.value_or(sourceType());
    // Kept as 16 bytes; the path is spelt out again when asked.
    const auto nibble = [](QChar c) {
        const char16_t u = c.unicode();
        // Setting bit 0x20 folds upper case onto lower: 'B' (0x42) becomes 'b' (0x62), giving 1 +
        // 10 = 11.
        return u <= '9' ? u - '0' : (u | 0x20) - 'a' + 10;
    };
    // Two digits make one byte, so "3f" gives 3 << 4 | 15 = 63. An odd last digit is dropped, and
    // so are digits past the 32nd.
    for (qsizetype i = 0; i + 1 < digest.size() && i / 2 < qsizetype(m_digest.size()); i += 2)
        m_digest[std::size_t(i / 2)] = static_cast<unsigned char>(nibble(digest[i]) << 4 | nibble(digest[i + 1]));
    // Looked up under the digest as passed, whereas filePath spells it in lower case, so a known
    // digest must be lower-case hex.
    if (fileExistsIn(getPicturesPath(m_source), digest)) {
        isLoaded = true;
        hasFile = true;
    }
}

CoverPicture::~CoverPicture() = default;

QString CoverPicture::filePath() const {
    if (key.isEmpty())
        return {};
    const auto* raw = reinterpret_cast<const char*>(m_digest.data());
    return getPicturesPath(m_source) + QLatin1Char('/') +
           QLatin1StringView(QByteArray::fromRawData(raw, qsizetype(m_digest.size())).toHex());
}

Notifier<int>& CoverPicture::versionNotifier() {
    if (!m_versionNotifier)
        m_versionNotifier = std::make_unique<Notifier<int>>(0);
    return *m_versionNotifier;
}

void CoverPicture::clearState() {
    isLoaded = false;
    hasFile = false;
    averageColor.reset();
    dimmedColor.reset();
}

void CoverPicture::reset() {
    clearState();
    // Before a handler is installed the std::function is empty and tests false, so only the state
    // is cleared.
    if (const auto& handler = forgetKeyHandler())
        handler(*this);
}

void CoverPicture::setForgetKeyHandler(std::function<void(const CoverPicture&)> handler) {
    forgetKeyHandler() = std::move(handler);
}

}  // namespace vestrel
