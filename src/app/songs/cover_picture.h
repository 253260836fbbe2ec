#pragma once
// The state of one song's cover picture: its key, its cache file and whether a load is
// still needed. Creating one costs an MD5 digest and one existence test; the picture
// itself is read later, on demand, by the picture loader.

#include "core/source_type.h"
#include "core/value_notifier.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vestrel {

class CoverPicture;
using CoverPicturePtr = std::shared_ptr<CoverPicture>;

class CoverPicture {
public:
    // The colour that stands for a missing picture everywhere (#FF9E9E9E).
    static constexpr QRgb kGrey = 0xFF9E9E9E;

    // The only way the program creates a record: digests the key, builds the record and
    // appends it to globalPictureList(). A caller that already holds the key's digest
    // passes it to save a second digest. The record's cache file is that of `source`,
    // by default the active one.
    static CoverPicturePtr form(const QString& key, const QString& knownDigest = {},
                                std::optional<SourceType> source = std::nullopt);

    // `digest` is the MD5 hex digest of the key's UTF-8 bytes. Reads the active source
    // once, unless `source` is given; the record keeps its path when the source changes
    // later.
    CoverPicture(const QString& key, const QString& digest, std::optional<SourceType> source = std::nullopt);
    CoverPicture(const CoverPicture&) = delete;
    CoverPicture& operator=(const CoverPicture&) = delete;
    ~CoverPicture();

    // The picture key: the song's path for folder sources, its cover id (else its id) for
    // streaming servers; empty means no picture.
    QString key;
    // No load is needed any more (empty key, cache file already there, or a finished load).
    bool isLoaded = false;
    // The cache file exists and holds the picture.
    bool hasFile = false;
    // "<pictures dir of the source>/<md5 of key>"; empty for an empty key. Built when
    // asked (a library holds one record per song), from the source and digest kept here.
    QString filePath() const;
    std::optional<QColor> averageColor;
    // The average colour scaled down to a luma of 200/255, set only for brighter pictures.
    std::optional<QColor> dimmedColor;

    // Raised by the tag editor after every successful tag write; cover views rebuild when
    // it changes. Created on first use so that idle records stay small.
    Notifier<int>& versionNotifier();

    // Back to "needs loading": both flags and colours cleared, the loader told to forget
    // the key. The cache file stays on disk.
    void reset();
    // The same four fields as reset, without telling the loader (the library's picture
    // clearing tells the loader itself).
    void clearState();

    // The picture loader installs this to forget a key when a record is reset.
    static void setForgetKeyHandler(std::function<void(const CoverPicture&)> handler);

    // Loading the picture lives with the picture loader; see loadPictureSafe there.

private:
    std::unique_ptr<Notifier<int>> m_versionNotifier;
    std::array<unsigned char, 16> m_digest = {};  // the key's MD5, raw
    SourceType m_source = SourceType::local;
};

// MD5 of the UTF-8 bytes of `text` as 32 lower-case hex digits.
QString md5Hex(const QString& text);

// Every record made by CoverPicture::form since the list was last replaced, in creation
// order. The library's picture clearing walks it; the loader replaces it with an empty
// list on a resync and a source switch (assign `{}`).
QList<CoverPicturePtr>& globalPictureList();

}  // namespace vestrel
