#include "library/tag_writer.h"

#include "core/atomic_file.h"
#include "library/tag_file.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

namespace vestrel {

namespace {

TagLib::String toTagString(const QString& s) { return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8); }

TagLib::ByteVector toByteVector(const QByteArray& bytes) {
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned>(bytes.size()));
}

// ---------------------------------------------------------------------------------------
// Texts and numbers, through TagLib's common property names

QString toQString(const TagLib::String& s) { return QString::fromUtf8(s.toCString(true)); }

// A single-value text. The reader shows the first value of a field: when that is still the
// text, the field is left exactly as it is (other values included).
void setText(TagLib::PropertyMap& map, const char* key, const std::optional<QString>& value) {
    if (!value || value->isEmpty()) {
        map.erase(key);
        return;
    }
    const auto it = map.find(key);
    if (it != map.end() && !it->second.isEmpty() && toQString(it->second.front()) == *value)
        return;
    map.replace(key, TagLib::StringList(toTagString(*value)));
}

// A field that may hold several values (artists, genres). The reader joins them with "/";
// a text that still reads the same leaves the field as it is, any other text is split at
// "/" into separate values, so reading it back gives the text again.
void setValues(TagLib::PropertyMap& map, const char* key, const std::optional<QString>& value) {
    if (!value || value->isEmpty()) {
        map.erase(key);
        return;
    }
    const auto it = map.find(key);
    if (it != map.end() && !it->second.isEmpty() && toQString(it->second.toString("/")) == *value)
        return;
    TagLib::StringList values;
    for (const QString& part : value->split(QLatin1Char('/')))
        values.append(toTagString(part));
    map.replace(key, values);
}

// The number of a date or "n/total" text and the total after its slash, as the reader
// takes them.
std::pair<std::optional<int>, std::optional<int>> numberAndTotal(const TagLib::PropertyMap& map, const char* key) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,9})(?:\\s*/\\s*(\\d{1,9}))?"));
    const auto it = map.find(key);
    if (it == map.end() || it->second.isEmpty())
        return {};
    const auto match = pattern.match(toQString(it->second.front()));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(),
            match.hasCaptured(2) ? std::optional<int>(match.captured(2).toInt()) : std::nullopt};
}

std::optional<int> leadingNumber(const TagLib::PropertyMap& map, const char* key) {
    return numberAndTotal(map, key).first;
}

// A number with its total: "3/12" in one field, or, where the tag has a field for the
// total (Xiph comments), "3" and "12" apart. A number the file already holds, with no
// other total asked for, leaves the fields as they are; without a total of its own the
// number keeps the one the file has.
void setNumber(TagLib::PropertyMap& map, const char* key, const char* totalKey, const char* otherTotalKey,
               std::optional<int> number, std::optional<int> total, bool separateTotal) {
    const auto [oldNumber, totalInField] = numberAndTotal(map, key);
    std::optional<int> oldTotal = totalInField;
    if (!oldTotal)
        oldTotal = leadingNumber(map, totalKey);
    if (!oldTotal)
        oldTotal = leadingNumber(map, otherTotalKey);
    if (number && number == oldNumber && (!total || total == oldTotal))
        return;
    if (!total)
        total = oldTotal;
    map.erase(totalKey);
    map.erase(otherTotalKey);
    if (!number) {
        map.erase(key);
        return;
    }
    QString text = QString::number(*number);
    if (total && !separateTotal)
        text += QLatin1Char('/') + QString::number(*total);
    map.replace(key, TagLib::StringList(toTagString(text)));
    if (total && separateTotal)
        map.replace(totalKey, TagLib::StringList(toTagString(QString::number(*total))));
}

void applyTexts(TagLib::File* file, const SongTags& tags) {
    TagLib::PropertyMap map = file->properties();
    setText(map, "TITLE", tags.title);
    setValues(map, "ARTIST", tags.artist);
    setText(map, "ALBUM", tags.album);
    setValues(map, "ALBUMARTIST", tags.albumArtist);
    setValues(map, "GENRE", tags.genre);
    // A full date whose year is unchanged is kept as it is.
    if (!tags.year)
        map.erase("DATE");
    else if (leadingNumber(map, "DATE") != tags.year)
        map.replace("DATE", TagLib::StringList(toTagString(QString::number(*tags.year))));
    const bool xiph = dynamic_cast<TagLib::Ogg::File*>(file) || dynamic_cast<TagLib::FLAC::File*>(file);
    setNumber(map, "TRACKNUMBER", "TRACKTOTAL", "TOTALTRACKS", tags.track, tags.trackTotal, xiph);
    setNumber(map, "DISCNUMBER", "DISCTOTAL", "TOTALDISCS", tags.disc, tags.discTotal, xiph);
    // Lyrics under another name would be read back in place of cleared ones.
    TagLib::StringList otherLyrics;
    for (const auto& [key, values] : map) {
        if (key.startsWith("LYRICS:") || key == "UNSYNCEDLYRICS")
            otherLyrics.append(key);
    }
    for (const auto& key : otherLyrics)
        map.erase(key);
    setText(map, "LYRICS", tags.lyrics);
    file->setProperties(map);
}

// ---------------------------------------------------------------------------------------
// The front cover: TagLib 1.13 has no common interface for pictures

QByteArray mimeTypeOf(const QByteArray& image) {
    if (image.startsWith("\x89PNG"))
        return "image/png";
    if (image.startsWith("GIF8"))
        return "image/gif";
    if (image.startsWith("BM"))
        return "image/bmp";
    if (image.startsWith("RIFF") && image.mid(8, 4) == "WEBP")
        return "image/webp";
    return "image/jpeg";
}

void setFrontCover(TagLib::ID3v2::Tag* tag, const QByteArray& image) {
    using Frame = TagLib::ID3v2::AttachedPictureFrame;
    const TagLib::ID3v2::FrameList frames = tag->frameListMap()["APIC"];
    for (TagLib::ID3v2::Frame* frame : frames) {
        auto* picture = dynamic_cast<Frame*>(frame);
        if (picture && picture->type() == Frame::FrontCover)
            tag->removeFrame(picture);
    }
    auto* frame = new Frame();
    frame->setType(Frame::FrontCover);
    frame->setMimeType(mimeTypeOf(image).constData());
    frame->setPicture(toByteVector(image));
    tag->addFrame(frame);
}

TagLib::FLAC::Picture* newFlacPicture(const QByteArray& image) {
    auto* picture = new TagLib::FLAC::Picture();
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType(mimeTypeOf(image).constData());
    picture->setData(toByteVector(image));
    return picture;
}

template <typename Owner>
void removeFlacFrontCovers(Owner* owner) {
    const TagLib::List<TagLib::FLAC::Picture*> pictures = owner->pictureList();
    for (TagLib::FLAC::Picture* picture : pictures) {
        if (picture->type() == TagLib::FLAC::Picture::FrontCover)
            owner->removePicture(picture, true);
    }
}

void setFrontCover(TagLib::APE::Tag* tag, const QByteArray& image) {
    // A file name, a zero byte, then the picture.
    const QByteArray name = mimeTypeOf(image) == "image/png" ? "cover.png" : "cover.jpg";
    TagLib::ByteVector data = toByteVector(name);
    data.append('\0');
    data.append(toByteVector(image));
    tag->setData("COVER ART (FRONT)", data);
}

bool setFrontCover(TagLib::File* file, const QByteArray& image) {
    using namespace TagLib;
    if (auto* f = dynamic_cast<MPEG::File*>(file)) {
        setFrontCover(f->ID3v2Tag(true), image);
        return true;
    }
    if (auto* f = dynamic_cast<FLAC::File*>(file)) {
        removeFlacFrontCovers(f);
        if (f->hasXiphComment())
            removeFlacFrontCovers(f->xiphComment());
        f->addPicture(newFlacPicture(image));
        return true;
    }
    if (auto* f = dynamic_cast<MP4::File*>(file)) {
        const QByteArray mime = mimeTypeOf(image);
        const auto format = mime == "image/png"   ? MP4::CoverArt::PNG
                            : mime == "image/gif" ? MP4::CoverArt::GIF
                            : mime == "image/bmp" ? MP4::CoverArt::BMP
                                                  : MP4::CoverArt::JPEG;
        // The first cover is the one shown; the others stay behind it.
        MP4::CoverArtList covers = f->tag()->item("covr").toCoverArtList();
        if (!covers.isEmpty())
            covers.erase(covers.begin());
        covers.prepend(MP4::CoverArt(format, toByteVector(image)));
        f->tag()->setItem("covr", covers);
        return true;
    }
    if (auto* f = dynamic_cast<RIFF::WAV::File*>(file)) {
        setFrontCover(f->ID3v2Tag(), image);
        return true;
    }
    if (auto* f = dynamic_cast<RIFF::AIFF::File*>(file)) {
        setFrontCover(f->tag(), image);
        return true;
    }
    if (auto* f = dynamic_cast<Ogg::File*>(file)) {
        auto* comment = dynamic_cast<Ogg::XiphComment*>(f->tag());
        if (!comment)
            return false;
        removeFlacFrontCovers(comment);
        comment->addPicture(newFlacPicture(image));
        return true;
    }
    if (auto* f = dynamic_cast<APE::File*>(file)) {
        setFrontCover(f->APETag(true), image);
        return true;
    }
    if (auto* f = dynamic_cast<MPC::File*>(file)) {
        setFrontCover(f->APETag(true), image);
        return true;
    }
    if (auto* f = dynamic_cast<WavPack::File*>(file)) {
        setFrontCover(f->APETag(true), image);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Saving

// TagLib opens almost any bytes as an MPEG stream; only a file with audio in it is
// rewritten. TagLib 1.13 finds no properties in an ADTS stream (.aac): there the first
// frame's sync word after the ID3v2 tag has to be found instead.
bool hasAudio(TagLib::File* file, const QString& format) {
    if (format == u"aac") {
        auto* mpeg = static_cast<TagLib::MPEG::File*>(file);
        mpeg->seek(mpeg->hasID3v2Tag() ? static_cast<long>(mpeg->ID3v2Tag()->header()->completeTagSize()) : 0);
        const TagLib::ByteVector h = mpeg->readBlock(2);
        return h.size() == 2 && static_cast<unsigned char>(h[0]) == 0xFF &&
               (static_cast<unsigned char>(h[1]) & 0xF6) == 0xF0;
    }
    const TagLib::AudioProperties* audio = file->audioProperties();
    return audio && audio->sampleRate() > 0;
}

// An existing ID3v2.3 tag stays 2.3: older players read no 2.4.
TagLib::ID3v2::Version versionOf(TagLib::ID3v2::Tag* tag) {
    return tag && tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
}

bool save(TagLib::File* file) {
    using namespace TagLib;
    if (auto* f = dynamic_cast<MPEG::File*>(file)) {
        // Only the ID3v2 tag and the tags the file already has: no ID3v1 or APE tag is
        // added to a stream that had none.
        int kinds = MPEG::File::ID3v2;
        if (f->hasID3v1Tag())
            kinds |= MPEG::File::ID3v1;
        if (f->hasAPETag())
            kinds |= MPEG::File::APE;
        return f->save(kinds, File::StripNone, versionOf(f->ID3v2Tag()), File::DoNotDuplicate);
    }
    if (auto* f = dynamic_cast<RIFF::WAV::File*>(file))
        return f->save(RIFF::WAV::File::AllTags, File::StripNone, versionOf(f->ID3v2Tag()));
    if (auto* f = dynamic_cast<RIFF::AIFF::File*>(file))
        return f->save(versionOf(f->tag()));
    return file->save();
}

}  // namespace

TagWriteResult TagWriter::writeLocalFile(const QString& path, const SongTags& tags) {
    if (path.startsWith(u"http://") || path.startsWith(u"https://"))
        return TagWriteResult::failure(QStringLiteral("Only local files can be written"));
    const QFileInfo info(path);
    if (!info.isFile())
        return TagWriteResult::failure(QStringLiteral("No such file"));
    if (info.size() > maxFileSize)
        return TagWriteResult::failure(QStringLiteral("The file is too large to rewrite"));

    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return TagWriteResult::failure(source.errorString());
    TagLib::ByteVector bytes(static_cast<unsigned>(source.size()));
    if (source.read(bytes.data(), source.size()) != source.size())
        return TagWriteResult::failure(QStringLiteral("Cannot read the file"));
    source.close();

    const QString ext = extensionOf(path);
    TagLib::ByteVectorStream stream(bytes);
    {
        OpenedTagFile opened = openTagFile(&stream, ext);
        if (!opened.file)
            return TagWriteResult::failure(QStringLiteral("Unsupported audio format"));
        if (!opened.file->isValid() || !hasAudio(opened.file.get(), opened.format))
            return TagWriteResult::failure(QStringLiteral("Not a valid %1 file").arg(opened.format));
        applyTexts(opened.file.get(), tags);
        if (tags.picture && !tags.picture->isEmpty() && !setFrontCover(opened.file.get(), *tags.picture))
            return TagWriteResult::failure(QStringLiteral("This file cannot hold a picture"));
        if (!save(opened.file.get()))
            return TagWriteResult::failure(QStringLiteral("The tags could not be saved"));
    }

    // What goes to disk must still open as the same kind of file.
    const TagLib::ByteVector& written = *stream.data();
    {
        TagLib::ByteVectorStream check(written);
        const OpenedTagFile reopened = openTagFile(&check, ext);
        if (!reopened.file || !reopened.file->isValid())
            return TagWriteResult::failure(QStringLiteral("The rewritten file would not be readable"));
    }
    QString error;
    const QByteArray data = QByteArray::fromRawData(written.data(), static_cast<qsizetype>(written.size()));
    if (!writeFileAtomically(path, data, &error))
        return TagWriteResult::failure(QStringLiteral("Cannot replace the file: ") + error);
    return TagWriteResult::success();
}

QCoro::Task<TagWriteResult> TagWriter::write(QString path, SongTags tags) {
    QFuture<TagWriteResult> future = QtConcurrent::run([path, tags] { return writeLocalFile(path, tags); });
    TagWriteResult result = co_await future;
    co_return result;
}

}  // namespace vestrel
