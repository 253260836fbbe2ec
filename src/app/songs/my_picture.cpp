/*
 * Creates picture records that know from the start whether their cache file exists. form digests
 * the key unless given a digest, constructs the record and appends it to a process-wide list,
 * which shares ownership and so keeps the record alive until the list lets go of it. A reset
 * clears the load state first and then calls the installed handler, which therefore sees the
 * record already cleared.
 */
#include "songs/my_picture.h"

#include "core/app_globals.h"
#include "songs/cache_file_probe.h"
#include "core/path_utils.h"

#include <QCryptographicHash>

namespace vestrel {

namespace {
std::function<void(const MyPicture&)>& forgetKeyHandler() {
    static std::function<void(const MyPicture&)> handler;
    return handler;
}
}  // namespace

QString md5Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QList<PicturePtr>& globalPictureList() {
    static QList<PicturePtr> list;
    return list;
}

PicturePtr MyPicture::form(const QString& key, const QString& knownDigest) {
    auto picture = std::make_shared<MyPicture>(key, knownDigest.isEmpty() ? md5Hex(key) : knownDigest);
    globalPictureList().append(picture);
    return picture;
}

MyPicture::MyPicture(const QString& key, const QString& digest) : key(key) {
    // An empty key has nothing to load: it counts as loaded, shows grey, and leaves filePath empty
    // and hasFile false.
    if (key.isEmpty()) {
        isLoaded = true;
        averageColor = QColor::fromRgba(kGrey);
        return;
    }
    // The active source is read here once, so filePath stays the same when the source changes
    // later.
    const QString dir = getPicturesPath(sourceType());
    filePath = dir + QLatin1Char('/') + digest;
    if (fileExistsIn(dir, digest)) {
        isLoaded = true;
        hasFile = true;
    }
}

MyPicture::~MyPicture() = default;

Notifier<int>& MyPicture::versionNotifier() {
    if (!m_versionNotifier)
        m_versionNotifier = std::make_unique<Notifier<int>>(0);
    return *m_versionNotifier;
}

void MyPicture::clearState() {
    isLoaded = false;
    hasFile = false;
    averageColor.reset();
    dimmedColor.reset();
}

void MyPicture::reset() {
    clearState();
    if (const auto& handler = forgetKeyHandler())
        handler(*this);
}

void MyPicture::setForgetKeyHandler(std::function<void(const MyPicture&)> handler) {
    forgetKeyHandler() = std::move(handler);
}

}  // namespace vestrel
