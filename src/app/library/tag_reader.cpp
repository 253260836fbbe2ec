/*
 * Reads tags, audio properties and, if asked, a cover from an audio file on disk or behind an HTTP
 * URL. read packs the work into a function that OnWorker runs in the thread pool before it resumes
 * the caller on the context's thread. Both kinds of source end in readStream, which lets TagLib
 * parse a stream. For HTTP that stream is a block cache whose misses are posted to the UI thread
 * while the worker blocks, so that thread must keep its event loop running. Destruction stops the
 * fetcher before it waits for the pool.
 */
#include "library/tag_reader.h"

#include "library/tag_file.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QUrl>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tfilestream.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <atomic>
#include <coroutine>
#include <future>
#include <list>
#include <map>
#include <mutex>

namespace vestrel {

namespace {

// The pointer from toCString belongs to the TagLib string and lasts until its next conversion, so
// the text is copied at once.
QString toQString(const TagLib::String& s) { return QString::fromUtf8(s.toCString(true)); }

QByteArray toBytes(const TagLib::ByteVector& v) { return QByteArray(v.data(), static_cast<qsizetype>(v.size())); }

// ---------------------------------------------------------------------------------------
// Pictures: TagLib 1.13 has no common interface for them

// The front cover among `items`, else the first picture; items that `cast` turns into
// null are skipped.
template <typename Picture, typename Items, typename Cast>
Picture* frontOrFirst(const Items& items, Cast cast, int frontCover) {
    Picture* chosen = nullptr;
    for (auto* item : items) {
        Picture* picture = cast(item);
        if (!picture)
            continue;
        // A front cover wins wherever it stands: back, front gives the front, while back, artist
        // gives the back. The cast to int lets one template serve the separate picture enums of
        // ID3v2 and FLAC.
        if (static_cast<int>(picture->type()) == frontCover)
            return picture;
        if (!chosen)
            chosen = picture;
    }
    return chosen;
}

std::optional<QByteArray> pictureOf(TagLib::ID3v2::Tag* tag) {
    if (!tag)
        return std::nullopt;
    using Frame = TagLib::ID3v2::AttachedPictureFrame;
    const Frame* chosen = frontOrFirst<Frame>(
        tag->frameListMap()["APIC"], [](TagLib::ID3v2::Frame* f) { return dynamic_cast<Frame*>(f); },
        Frame::FrontCover);
    // An empty picture counts as none, so the caller goes on to the next place where the file may
    // keep one.
    if (!chosen || chosen->picture().isEmpty())
        return std::nullopt;
    return toBytes(chosen->picture());
}

std::optional<QByteArray> pictureOf(const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
    using Picture = TagLib::FLAC::Picture;
    const Picture* chosen = frontOrFirst<Picture>(
        pictures, [](Picture* p) { return p; }, Picture::FrontCover);
    if (!chosen || chosen->data().isEmpty())
        return std::nullopt;
    return toBytes(chosen->data());
}

std::optional<QByteArray> pictureOf(TagLib::Ogg::XiphComment* tag) {
    return tag ? pictureOf(tag->pictureList()) : std::nullopt;
}

std::optional<QByteArray> pictureOf(TagLib::APE::Tag* tag) {
    if (!tag)
        return std::nullopt;
    const auto& items = tag->itemListMap();
    const auto it = items.find("COVER ART (FRONT)");
    if (it == items.end())
        return std::nullopt;
    // A file name, a zero byte, then the picture.
    const TagLib::ByteVector data = it->second.binaryData();
    const int zero = data.find('\0');
    // For "cover.jpg", a zero byte and the image, the zero is at index 9 and the image starts at
    // 10. Without a zero, or with nothing after it, there is no picture.
    if (zero < 0 || static_cast<unsigned>(zero + 1) >= data.size())
        return std::nullopt;
    return toBytes(data.mid(zero + 1));
}

// Tries the places where each format can keep a cover and takes the first that has one. MPEG files
// are asked for ID3v2 before APE. FLAC files are asked for their own picture blocks, then the Xiph
// comment, then an ID3v2 tag.
std::optional<QByteArray> pictureOf(TagLib::File* file) {
    using namespace TagLib;
    if (auto* f = dynamic_cast<MPEG::File*>(file)) {
        if (auto p = pictureOf(f->ID3v2Tag()))
            return p;
        return pictureOf(f->APETag());
    }
    if (auto* f = dynamic_cast<FLAC::File*>(file)) {
        if (auto p = pictureOf(f->pictureList()))
            return p;
        if (auto p = pictureOf(f->xiphComment()))
            return p;
        return pictureOf(f->ID3v2Tag());
    }
    if (auto* f = dynamic_cast<MP4::File*>(file)) {
        if (!f->tag())
            return std::nullopt;
        const auto covers = f->tag()->item("covr").toCoverArtList();
        // A file without this item gives an empty list here. If there are several covers, the
        // first one is taken.
        if (covers.isEmpty() || covers.front().data().isEmpty())
            return std::nullopt;
        return toBytes(covers.front().data());
    }
    if (auto* f = dynamic_cast<RIFF::WAV::File*>(file))
        return pictureOf(f->ID3v2Tag());
    if (auto* f = dynamic_cast<RIFF::AIFF::File*>(file))
        return pictureOf(f->tag());
    // The base class covers the Vorbis, Opus, Speex and Ogg FLAC files that openTagFile can
    // return.
    if (auto* f = dynamic_cast<Ogg::File*>(file))
        return pictureOf(dynamic_cast<Ogg::XiphComment*>(f->tag()));
    if (auto* f = dynamic_cast<APE::File*>(file))
        return pictureOf(f->APETag());
    if (auto* f = dynamic_cast<MPC::File*>(file))
        return pictureOf(f->APETag());
    if (auto* f = dynamic_cast<WavPack::File*>(file))
        return pictureOf(f->APETag());
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Texts and numbers

// "3", "3/12", " 03 / 12 ", "2021-05-04": the leading number and the one after a slash.
std::pair<std::optional<int>, std::optional<int>> numberAndTotal(const QString& text) {
    // At most nine digits are captured, so the largest value is 999999999, which fits in an int,
    // and toInt can't overflow. Text without a leading number gives two empty values.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,9})(?:\\s*/\\s*(\\d{1,9}))?"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    std::pair<std::optional<int>, std::optional<int>> result{match.captured(1).toInt(), std::nullopt};
    if (match.hasCaptured(2))
        result.second = match.captured(2).toInt();
    return result;
}

// Reads through TagLib's property map, which uses the same keys for all formats, so the one thing
// left to handle per format is the picture. A field that is missing leaves its tag empty, while
// one that is present but blank gives an empty text.
SongTags tagsOf(TagLib::File* file, const QString& format, bool withPicture) {
    SongTags tags;
    tags.format = format;
    const TagLib::PropertyMap properties = file->properties();
    const auto values = [&](const char* key) -> TagLib::StringList {
        const auto it = properties.find(key);
        return it == properties.end() ? TagLib::StringList() : it->second;
    };
    const auto first = [&](const char* key) -> std::optional<QString> {
        const TagLib::StringList list = values(key);
        if (list.isEmpty())
            return std::nullopt;
        return toQString(list.front());
    };
    // Several artists or genres in separate fields read as one text, "/" between them.
    const auto joined = [&](const char* key) -> std::optional<QString> {
        const TagLib::StringList list = values(key);
        if (list.isEmpty())
            return std::nullopt;
        return toQString(list.toString("/"));
    };
    const auto number = [&](const char* key) -> std::optional<int> {
        const auto text = first(key);
        return text ? numberAndTotal(*text).first : std::nullopt;
    };

    tags.title = first("TITLE");
    tags.artist = joined("ARTIST");
    tags.album = first("ALBUM");
    tags.albumArtist = joined("ALBUMARTIST");
    tags.genre = joined("GENRE");
    if (const auto date = first("DATE"))
        tags.year = numberAndTotal(*date).first;
    if (const auto track = first("TRACKNUMBER"))
        std::tie(tags.track, tags.trackTotal) = numberAndTotal(*track);
    // "3/12" has already filled the total, and plain "3" has reset it to nothing. The separate
    // fields are asked only in the second case, so a total written with the number takes
    // precedence.
    if (!tags.trackTotal)
        tags.trackTotal = number("TRACKTOTAL");
    if (!tags.trackTotal)
        tags.trackTotal = number("TOTALTRACKS");
    if (const auto disc = first("DISCNUMBER"))
        std::tie(tags.disc, tags.discTotal) = numberAndTotal(*disc);
    if (!tags.discTotal)
        tags.discTotal = number("DISCTOTAL");
    if (!tags.discTotal)
        tags.discTotal = number("TOTALDISCS");
    // ID3v2 lyrics with a description come as "LYRICS:<description>".
    for (const auto& [key, list] : properties) {
        if (list.isEmpty())
            continue;
        // A plain LYRICS key ends the search. The other keys store their text and go on, so a
        // plain one found later still replaces it.
        if (key == "LYRICS" || key.startsWith("LYRICS:") || key == "UNSYNCEDLYRICS") {
            tags.lyrics = toQString(list.front());
            if (key == "LYRICS")
                break;
        }
    }

    // TagLib reports 0 for what it couldn't work out, and such a value stays absent. readStream
    // depends on this: a missing sample rate is its sign that an aac file needs its frame headers
    // read.
    if (const auto* audio = file->audioProperties()) {
        if (audio->bitrate() > 0)
            tags.bitrate = audio->bitrate();
        if (audio->sampleRate() > 0)
            tags.sampleRate = audio->sampleRate();
        if (audio->lengthInMilliseconds() > 0)
            tags.duration = std::chrono::milliseconds(audio->lengthInMilliseconds());
    }
    if (withPicture)
        tags.picture = pictureOf(file);
    return tags;
}

// TagLib 1.13 reads the tags of an ADTS stream (.aac) but not its audio properties: take
// them from the frame headers at the start and estimate the length from the file size.
void readAdtsProperties(TagLib::MPEG::File* file, SongTags& tags) {
    // Indexed by the four-bit rate field of a frame header. The table has 13 entries, so the
    // values 13 to 15 are refused in the loop.
    static constexpr int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};
    constexpr int kFramesToScan = 64;
    const long fileLength = file->length();
    // Skips an ID3v2 tag in front of the audio, so that the first read lands on a frame header.
    long offset = file->hasID3v2Tag() ? static_cast<long>(file->ID3v2Tag()->header()->completeTagSize()) : 0;
    const long audioStart = offset;
    int sampleRate = 0;
    qint64 bytes = 0, samples = 0;
    int frames = 0;
    // Tells whether the scanned frames are the whole audio. If so, their length is the exact
    // duration, and otherwise it is projected from the file size.
    bool reachedEnd = false;
    while (frames < kFramesToScan) {
        if (offset + 7 > fileLength) {
            reachedEnd = true;
            break;
        }
        file->seek(offset);
        const TagLib::ByteVector h = file->readBlock(7);
        // The mask tests the rest of the sync pattern and the two layer bits, which are zero in
        // ADTS, and ignores the version and checksum bits. A second byte of 0xF1 or 0xF9 passes,
        // while 0xFB, an MP3 header, becomes 0xF2 and fails.
        if (h.size() < 7 || static_cast<unsigned char>(h[0]) != 0xFF ||
            (static_cast<unsigned char>(h[1]) & 0xF6) != 0xF0) {
            // Something else after at least one good frame, such as a trailing tag, counts as the
            // end of the audio. At the very start it means that no frame was found.
            reachedEnd = frames > 0;
            break;
        }
        const auto u = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(h[i])); };
        const unsigned rateIndex = (u(2) >> 2) & 0x0F;
        // The 13-bit length is spread over three bytes and includes the header. With low bits 0,
        // then 0x2E and 0x7F, it is 46 * 8 + 3 = 371 bytes.
        const long frameLength = static_cast<long>(((u(3) & 0x03) << 11) | (u(4) << 3) | (u(5) >> 5));
        // The header stores the number of blocks less one, and each block holds 1024 samples.
        const int blocks = static_cast<int>(u(6) & 0x03) + 1;
        // A frame shorter than its own header can't be right, and a length of 0 would read the
        // same header again. The frames counted so far still serve for the estimate.
        if (rateIndex >= std::size(kRates) || frameLength < 7)
            break;
        sampleRate = kRates[rateIndex];
        bytes += frameLength;
        samples += 1024LL * blocks;
        ++frames;
        offset += frameLength;
    }
    if (frames == 0 || sampleRate == 0)
        return;
    tags.sampleRate = sampleRate;
    // For 64 frames of 371 bytes at 44100 Hz, 65536 samples last about 1.486 seconds and 23744
    // bytes give about 127.8 kbit/s, stored as 128. If 4000000 bytes of audio follow the tag, the
    // projected duration is about 250 seconds.
    const double seconds = static_cast<double>(samples) / sampleRate;
    const double bitsPerSecond = bytes * 8.0 / seconds;
    tags.bitrate = static_cast<int>(bitsPerSecond / 1000.0 + 0.5);
    const double total = reachedEnd ? seconds : (fileLength - audioStart) * 8.0 / bitsPerSecond;
    tags.duration = std::chrono::milliseconds(static_cast<qint64>(total * 1000.0));
}

// The common path of local and HTTP reads. The stream stays with the caller and outlives the
// TagLib file, which is a local here and closes on return.
TagReadResult readStream(TagLib::IOStream* stream, const QString& ext, bool withPicture) {
    if (!stream->isOpen())
        return TagReadResult::failure(QStringLiteral("Cannot open the file"));
    OpenedTagFile opened = openTagFile(stream, ext);
    if (!opened.file)
        return TagReadResult::failure(QStringLiteral("Unsupported audio format"));
    if (!opened.file->isValid())
        return TagReadResult::failure(QStringLiteral("Not a valid %1 file").arg(opened.format));
    SongTags tags = tagsOf(opened.file.get(), opened.format, withPicture);
    // The cast holds because openTagFile makes an MPEG file for this extension.
    if (ext == u"aac" && !tags.sampleRate)
        readAdtsProperties(static_cast<TagLib::MPEG::File*>(opened.file.get()), tags);
    return {std::move(tags), {}};
}

// ---------------------------------------------------------------------------------------
// HTTP: a read-only TagLib stream over Range requests

struct RangeAnswer {
    bool ok = false;
    QByteArray data;  // bytes from `start` on
    qint64 start = 0;
    qint64 total = -1;  // length of the whole file, -1 when unknown
    QString error;
    bool unreachable = false;  // the server gave no usable answer (see TagReadResult)
};

using RangeFetch = std::function<RangeAnswer(qint64 first, qint64 last)>;

// Lets TagLib read a remote file as if it were seekable, by fetching fixed-size blocks and caching
// them. Block k starts at byte k * m_blockSize and is stored whole; only the last block of the
// file may be short. open must succeed before anything is read. An error sticks: later reads
// return nothing and send no more requests, so the owner has to look at error after parsing.
class HttpRangeStream : public TagLib::IOStream {
public:
    HttpRangeStream(QByteArray name, RangeFetch fetch, qint64 blockSize, int maxBlocks)
        : m_name(std::move(name)), m_fetch(std::move(fetch)), m_blockSize(blockSize), m_maxBlocks(maxBlocks) {}

    // Fetches the first block, which also tells the length of the file.
    bool open() {
        const RangeAnswer answer = m_fetch(0, m_blockSize - 1);
        if (!answer.ok) {
            fail(answer);
            return false;
        }
        if (answer.total < 0) {
            m_error = QStringLiteral("The server did not tell the length of the file");
            return false;
        }
        // Must be set before store, which works out the expected block sizes from the length and
        // would keep nothing while it is -1.
        m_length = answer.total;
        store(answer);
        return true;
    }
    const QString& error() const { return m_error; }
    bool unreachable() const { return m_unreachable; }

    TagLib::FileName name() const override { return m_name.constData(); }
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_length >= 0; }
    long tell() const override { return static_cast<long>(m_pos); }
    long length() override { return static_cast<long>(std::max<qint64>(m_length, 0)); }
    // The stream is read-only, so this and the other modifying calls do nothing.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    void truncate(long) override {}

    // The position can't go below 0 but may go past the end, where readBlock returns an empty
    // vector.
    void seek(long offset, Position p = Beginning) override {
        qint64 base = 0;
        if (p == Current)
            base = m_pos;
        else if (p == End)
            base = std::max<qint64>(m_length, 0);
        m_pos = std::max<qint64>(0, base + offset);
    }

    TagLib::ByteVector readBlock(unsigned long requested) override {
        if (m_length < 0 || m_pos >= m_length || requested == 0 || !m_error.isEmpty())
            return {};
        // Cuts the request at the end of the file, so a short result is normal there. With
        // 65536-byte blocks, 1000 bytes from position 65000 touch blocks 0 and 1.
        const qint64 length = std::min<qint64>(static_cast<qint64>(requested), m_length - m_pos);
        const qint64 firstBlock = m_pos / m_blockSize;
        const qint64 lastBlock = (m_pos + length - 1) / m_blockSize;
        // Room is made before the loop, because evicting later could drop a block that the copy
        // below needs. If a needed block is dropped here, the loop fetches it again. A read larger
        // than the cache empties it and exceeds the limit until a later call.
        evict(lastBlock - firstBlock + 1);
        // Fetch each run of missing blocks with one request.
        for (qint64 b = firstBlock; b <= lastBlock;) {
            if (m_blocks.count(b)) {
                ++b;
                continue;
            }
            // If blocks 2 to 5 are needed and 3 is cached, this makes two requests: one for 2 and
            // one for 4 to 5.
            qint64 end = b;
            while (end + 1 <= lastBlock && !m_blocks.count(end + 1))
                ++end;
            const qint64 from = b * m_blockSize;
            // The end of a range is inclusive, hence the -1, and the last block stops at the end
            // of the file.
            const qint64 to = std::min((end + 1) * m_blockSize, m_length) - 1;
            const RangeAnswer answer = m_fetch(from, to);
            if (!answer.ok) {
                fail(answer);
                return {};
            }
            store(answer);
            // store leaves out blocks that arrived incomplete without reporting it, so the run is
            // checked before anything is copied from it.
            for (qint64 i = b; i <= end; ++i) {
                if (!m_blocks.count(i)) {
                    m_error = QStringLiteral("The server sent fewer bytes than asked for");
                    return {};
                }
            }
            b = end + 1;
        }
        TagLib::ByteVector out;
        out.resize(static_cast<unsigned>(length));
        qint64 done = 0;
        while (done < length) {
            const qint64 at = m_pos + done;
            const QByteArray& block = m_blocks[at / m_blockSize];
            const qint64 inBlock = at % m_blockSize;
            // Copies up to the end of the current block or of the request, whichever comes first.
            // The position moves on only after the whole request has been copied.
            const qint64 n = std::min<qint64>(length - done, block.size() - inBlock);
            if (n <= 0) {
                m_error = QStringLiteral("The server sent fewer bytes than asked for");
                return {};
            }
            std::memcpy(out.data() + done, block.constData() + inBlock, static_cast<size_t>(n));
            done += n;
        }
        m_pos += length;
        return out;
    }

private:
    void fail(const RangeAnswer& answer) {
        m_error = answer.error;
        m_unreachable = answer.unreachable;
    }

    // Cuts an answer into whole blocks (the last block of the file may be short).
    void store(const RangeAnswer& answer) {
        // Data that starts inside a block can't fill it from its beginning. It is dropped, and
        // readBlock then reports the missing block.
        if (answer.start % m_blockSize != 0)
            return;
        for (qint64 offset = 0; offset < answer.data.size(); offset += m_blockSize) {
            const qint64 at = answer.start + offset;
            // A file of 1234567 bytes in blocks of 65536 has its last block, number 18, at
            // 1179648, where 54919 bytes are expected. A block with fewer bytes than expected
            // isn't stored, and bytes past the end of the file are trimmed.
            const qint64 expected = std::min(m_blockSize, m_length - at);
            const QByteArray block = answer.data.mid(offset, m_blockSize);
            if (expected <= 0 || block.size() < expected)
                break;
            const qint64 index = at / m_blockSize;
            // An index enters the order list once, when its block is new, so the list and the map
            // hold the same keys and evict can rely on either.
            if (!m_blocks.count(index))
                m_order.push_back(index);
            m_blocks[index] = block.left(expected);
        }
    }

    // Keeps room for `needed` blocks by dropping the oldest ones.
    void evict(qint64 needed) {
        while (!m_order.empty() && static_cast<qint64>(m_blocks.size()) + needed > m_maxBlocks) {
            m_blocks.erase(m_order.front());
            m_order.pop_front();
        }
    }

    const QByteArray m_name;
    const RangeFetch m_fetch;
    const qint64 m_blockSize;
    const int m_maxBlocks;
    qint64 m_length = -1;
    qint64 m_pos = 0;
    std::map<qint64, QByteArray> m_blocks;
    std::list<qint64> m_order;
    QString m_error;
    bool m_unreachable = false;
};

// "bytes 0-65535/1234567": start and total (-1 for "*" or a bad header).
std::pair<qint64, qint64> parseContentRange(const QByteArray& header) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromLatin1(header));
    // A start of -1 marks a bad header, which fetchRange turns into an error. With "*" the start
    // is good and only the total is unknown, which open refuses but later reads don't need.
    if (!match.hasMatch())
        return {-1, -1};
    const qint64 total = match.captured(3) == u"*" ? -1 : match.captured(3).toLongLong();
    return {match.captured(1).toLongLong(), total};
}

// Runs on the UI thread, where the HTTP client lives.
QCoro::Task<RangeAnswer> fetchRange(HttpClient& http, QString url, HttpHeaders headers, qint64 first, qint64 last,
                                    std::atomic<qint64>& counter) {
    // The URL and headers are taken by value because the coroutine outlives the call that starts
    // it. The counter is a reference, so the caller must keep its owner alive until the answer is
    // there.
    HttpRequest request;
    request.path = url;
    request.headers = std::move(headers);
    request.header("Range", QByteArrayLiteral("bytes=") + QByteArray::number(first) + '-' + QByteArray::number(last));
    // Streaming lets the status be examined before the body is read, which matters when a server
    // answers with the whole file.
    request.responseType = HttpResponseType::stream;
    // 206 carries the requested range and 200 the whole file. Any other status makes the request
    // fail.
    request.validateStatus = [](int status) { return status == 200 || status == 206; };
    request.timeouts = TagReader::httpTimeouts;
    const HttpResponse response = co_await http.send(std::move(request));
    RangeAnswer answer;
    if (!response.ok()) {
        const HttpError& e = *response.error;
        answer.error = e.kind == HttpError::Kind::badResponse ? QStringLiteral("HTTP %1").arg(e.status) : e.message;
        answer.unreachable = e.isUnreachable();
        co_return answer;
    }
    const qint64 wanted = last - first + 1;
    if (response.status == 206) {
        const auto [start, total] = parseContentRange(response.header("content-range"));
        // A little slack over what was asked; a server that sends far more is cut off.
        answer.data = co_await response.stream->readAll(wanted + 1024);
        // Counts what was transferred, even if the answer is then rejected.
        counter += answer.data.size();
        if (response.stream->error() || start < 0) {
            answer.error = response.stream->error() ? response.stream->error()->message
                                                    : QStringLiteral("Bad Content-Range in a partial answer");
            answer.unreachable = response.stream->error() && response.stream->error()->isUnreachable();
            co_return answer;
        }
        answer.start = start;
        answer.total = total;
        answer.ok = true;
        co_return answer;
    }
    // The server ignores ranges and sends the file from its start: read only as far as
    // needed and drop the rest of the transfer.
    bool lengthKnown = false;
    const qint64 announced = response.header("content-length").toLongLong(&lengthKnown);
    // The data starts at byte 0 whatever was asked for, so reading goes on until it includes byte
    // last. start stays 0, and store keeps the earlier whole blocks as well. A request for block 3
    // thus transfers blocks 0 to 3.
    while (answer.data.size() <= last && !response.stream->atEnd()) {
        const QByteArray chunk = co_await response.stream->next();
        counter += chunk.size();
        answer.data += chunk;
    }
    if (response.stream->error()) {
        answer.error = response.stream->error()->message;
        answer.unreachable = response.stream->error()->isUnreachable();
        co_return answer;
    }
    // Without an announced length, the total is known only if the transfer has already reached its
    // end.
    answer.total = lengthKnown ? announced : (response.stream->atEnd() ? answer.data.size() : -1);
    answer.ok = true;
    co_return answer;
}

// The HTTP side of the reader, shared with its workers: a worker posts each range
// request to the UI thread, where the HTTP client lives, and blocks until it is answered.
struct RangeFetcher : std::enable_shared_from_this<RangeFetcher> {
    // Guards stopping, and with it the life of context: Http sets the flag under this lock before
    // its members go away, and fetch posts to context only while it holds the lock and the flag is
    // clear.
    std::mutex mutex;
    bool stopping = false;
    QObject* context = nullptr;
    HttpClient* client = nullptr;
    std::atomic<qint64> fetched{0};

    RangeAnswer fetch(const QString& url, const HttpHeaders& headers, qint64 first, qint64 last) {
        // Shared between the worker and the posted call, because the worker may give up first and
        // the late answer still needs a promise to go to.
        auto promise = std::make_shared<std::promise<RangeAnswer>>();
        std::future<RangeAnswer> future = promise->get_future();
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return {false, {}, 0, -1, QStringLiteral("Cancelled"), true};
            QMetaObject::invokeMethod(
                context,
                [self = shared_from_this(), promise, url, headers, first, last]() mutable {
                    self->run(std::move(promise), url, headers, first, last);
                },
                Qt::QueuedConnection);
        }
        const auto deadline = std::chrono::steady_clock::now() + TagReader::httpRangeTimeout;
        // Wakes every 50 ms to look at the stop flag, since a plain wait would hold up the
        // destruction of the reader. The deadline covers the whole request, including the time it
        // waits in the UI thread's queue.
        while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            std::lock_guard lock(mutex);
            // Both reasons for giving up are marked unreachable, as they say nothing about the
            // file itself.
            if (stopping || std::chrono::steady_clock::now() > deadline)
                return {false, {}, 0, -1, QStringLiteral("Timed out"), true};
        }
        try {
            return future.get();
        } catch (const std::future_error&) {
            return {false, {}, 0, -1, QStringLiteral("Cancelled"), true};
        }
    }

    QCoro::Task<> run(std::shared_ptr<std::promise<RangeAnswer>> promise, QString url, HttpHeaders headers,
                      qint64 first, qint64 last) {
        auto self = shared_from_this();  // the counter outlives a reader that goes away
        RangeAnswer answer = co_await fetchRange(*client, url, std::move(headers), first, last, self->fetched);
        promise->set_value(std::move(answer));
    }
};

TagReadResult readOverHttp(const std::shared_ptr<RangeFetcher>& fetcher, const QString& url, const HttpHeaders& headers,
                           const QString& ext, bool withPicture) {
    // The function passed in captures by reference. That holds because the stream is a local and
    // calls it only during this function, on this worker.
    HttpRangeStream stream(
        QByteArray("remote.") + ext.toUtf8(),
        [&](qint64 first, qint64 last) { return fetcher->fetch(url, headers, first, last); }, TagReader::httpBlockSize,
        TagReader::httpCachedBlocks);
    const auto failed = [&stream] {
        TagReadResult result = TagReadResult::failure(stream.error());
        result.unreachable = stream.unreachable();
        return result;
    };
    if (!stream.open())
        return failed();
    TagReadResult result = readStream(&stream, ext, withPicture);
    // TagLib sees a failed request as empty data and may report an invalid file or return half of
    // the tags. The stream's own error therefore takes precedence over whatever readStream
    // returned.
    if (!stream.error().isEmpty())
        return failed();
    return result;
}

}  // namespace

struct TagReader::Http {
    Http() : fetcher(std::make_shared<RangeFetcher>()) {
        fetcher->context = &context;
        fetcher->client = &client;
    }
    // The lock waits for a worker that is just posting a request. After it, no worker posts again,
    // and the client and context can be destroyed.
    ~Http() {
        std::lock_guard lock(fetcher->mutex);
        fetcher->stopping = true;
    }

    QObject context;
    HttpClient client;
    std::shared_ptr<RangeFetcher> fetcher;
};

namespace {
// TagLib reports every oddity of a damaged file on stderr; the reader reports failures
// itself.
class QuietDebugListener : public TagLib::DebugListener {
public:
    void printMessage(const TagLib::String&) override {}
};
}  // namespace

TagReader::TagReader() : m_http(std::make_unique<Http>()) {
    // TagLib keeps the pointer for the whole process, so the listener is static and outlives the
    // reader that installs it.
    static QuietDebugListener quiet;
    TagLib::setDebugListener(&quiet);
    m_workers.setMaxThreadCount(kMaxWorkers);
    // Idle threads end after 5000 ms.
    m_workers.setExpiryTimeout(5000);
}

TagReader::~TagReader() {
    // This has to come first. A worker blocked on a range depends on the UI thread, and waiting
    // for the pool right away would hold both until the deadline ran out.
    m_http.reset();  // wakes workers that wait for a range
    m_workers.waitForDone();
}

// The counter is atomic, so it can be read while requests are running. It adds up over the life of
// the reader.
qint64 TagReader::httpBytesFetched() const { return m_http->fetcher->fetched.load(); }

TagReadResult TagReader::readLocalFile(const QString& path, bool withPicture) {
    const QFileInfo info(path);
    // A folder fails here as well as a missing path.
    if (!info.isFile())
        return TagReadResult::failure(QStringLiteral("No such file"));
    // Converts the path to the encoding of the file system. The second argument of the stream
    // opens the file read-only.
    const QByteArray encoded = QFile::encodeName(path);
    TagLib::FileStream stream(encoded.constData(), true);
    return readStream(&stream, extensionOf(path), withPicture);
}

namespace {

// Runs `work` on a worker of `pool` and resumes the awaiting coroutine on the thread of
// `context` with one queued call: lighter than a QFuture and its watcher, which cost
// several events per read.
template <typename Result>
class OnWorker {
public:
    OnWorker(QThreadPool& pool, QObject& context, std::function<Result()> work)
        : m_pool(pool), m_context(context), m_work(std::move(work)), m_state(std::make_shared<State>()) {}

    // The coroutine suspends each time, so even a quick read goes through the pool.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // Stored before the work starts, because the worker may finish and post the resume before
        // start returns.
        m_state->handle = handle;
        // The worker and the queued call hold the state through a shared_ptr and don't touch the
        // awaiter itself. The work is moved out, so an OnWorker can be awaited once.
        m_pool.start([state = m_state, work = std::move(m_work), context = &m_context] {
            // The result is written before the resume is posted, so await_resume finds it complete
            // on the other thread.
            state->result = work();
            // The reader waits for its workers before `context` goes away.
            QMetaObject::invokeMethod(
                context, [state] { state->handle.resume(); }, Qt::QueuedConnection);
        });
    }
    Result await_resume() { return std::move(m_state->result); }

private:
    struct State {
        // Must be default-constructible, as the state exists before the work has a result.
        Result result;
        std::coroutine_handle<> handle;
    };
    QThreadPool& m_pool;
    QObject& m_context;
    std::function<Result()> m_work;
    std::shared_ptr<State> m_state;
};

}  // namespace

QCoro::Task<TagReadResult> TagReader::read(QString path, HttpHeaders headers, bool withPicture) {
    // The work is built outside the co_await expression: GCC 12 mishandles temporaries
    // with destructors (lambdas holding texts) inside them.
    std::function<TagReadResult()> work;
    // Anything without one of these two lower-case prefixes is treated as a local path.
    if (path.startsWith(u"http://") || path.startsWith(u"https://")) {
        const QUrl url = QUrl::fromEncoded(path.toUtf8(), QUrl::TolerantMode);
        if (!url.isValid())
            co_return TagReadResult::failure(QStringLiteral("Invalid URL"));
        // The extension comes from the path part of the URL, so ".../a.flac?id=1" gives "flac".
        // The fetcher is captured as a shared_ptr so that it lasts as long as the worker needs it.
        work = [fetcher = m_http->fetcher, path, headers, ext = extensionOf(url.path()), withPicture] {
            return readOverHttp(fetcher, path, headers, ext, withPicture);
        };
    } else {
        work = [path, withPicture] { return readLocalFile(path, withPicture); };
    }
    // Lives in the coroutine frame, so the awaiter stays in place while the coroutine is
    // suspended.
    OnWorker<TagReadResult> onWorker(m_workers, m_context, std::move(work));
    TagReadResult result = co_await onWorker;
    co_return result;
}

QCoro::Task<QList<TagReadResult>> TagReader::readMany(QStringList paths) {
    // Reads the whole list in one job on one worker, which costs a single thread switch however
    // many files there are. Results keep the order of the paths, and a file that fails still takes
    // its place with an error. Pictures are left out.
    std::function<QList<TagReadResult>()> work = [paths] {
        QList<TagReadResult> results;
        results.reserve(paths.size());
        for (const QString& path : paths)
            results.append(readLocalFile(path, false));
        return results;
    };
    OnWorker<QList<TagReadResult>> onWorker(m_workers, m_context, std::move(work));
    QList<TagReadResult> results = co_await onWorker;
    co_return results;
}

namespace {
// Returns a reference to the pointer, so the setter and the getter below share one variable.
TagReader*& tagReaderOverride() {
    static TagReader* reader = nullptr;
    return reader;
}
}  // namespace

TagReader& tagReader() {
    // Asked on each call, so a replacement takes effect at once, and the default reader isn't
    // created while one is set.
    if (TagReader* reader = tagReaderOverride())
        return *reader;
    // Never destroyed: its threads and HTTP client must not outlive the application
    // object in static destruction.
    static auto* reader = new TagReader();
    return *reader;
}

// Takes no ownership: the reader must stay alive while it is set. Null brings back the default
// one.
void setTagReader(TagReader* reader) { tagReaderOverride() = reader; }

}  // namespace vestrel
