#pragma once
// Reads the tags of an audio file into a SongTags record with TagLib, away from the UI
// thread: a local path is read from disk; an HTTP(S) URL is read through HTTP Range
// requests for just the bytes TagLib looks at, never the whole file.

#include "songs/song_tags.h"
#include "sources/http_client.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <optional>

namespace vestrel {

// The outcome of one read: the tags, or why there are none.
struct TagReadResult {
    std::optional<SongTags> tags;
    QString error;  // set when `tags` is none
    // The read failed because the server could not be used (no connection, a broken or
    // silent one, a gateway that reached no server): nothing is known about the file.
    // Otherwise a failure means the file itself is missing or cannot be parsed.
    bool unreachable = false;

    bool ok() const { return tags.has_value(); }
    static TagReadResult failure(QString why) { return {std::nullopt, std::move(why)}; }
    static TagReadResult unreachableServer(QString why) { return {std::nullopt, std::move(why), true}; }
};

class TagReader {
public:
    // Threads that run reads at the same time; further reads wait for a free one.
    static constexpr int kMaxWorkers = 6;
    // Bytes fetched per HTTP Range request at the least, and blocks kept per read.
    static inline qint64 httpBlockSize = 64 * 1024;
    static inline int httpCachedBlocks = 64;
    // How long a worker waits for one range to arrive before the read fails.
    static inline std::chrono::milliseconds httpRangeTimeout{60000};
    // Time-outs of each range request (connect, send, receive), those of the WebDAV client.
    static inline HttpTimeouts httpTimeouts{std::chrono::milliseconds(5000), std::chrono::milliseconds(10000),
                                            std::chrono::milliseconds(10000)};

    TagReader();
    virtual ~TagReader();
    TagReader(const TagReader&) = delete;
    TagReader& operator=(const TagReader&) = delete;

    // Reads `path`: a local file, or an "http://" / "https://" request address (escaped, as
    // `resolveWebDavSong` gives it) fetched with `headers`. The embedded cover is only kept
    // when `withPicture` is set.
    virtual QCoro::Task<TagReadResult> read(QString path, HttpHeaders headers = {}, bool withPicture = false);

    // Reads local files one after the other on one worker (a batch costs one hand-over
    // between threads instead of one per file); the results in the order of `paths`.
    virtual QCoro::Task<QList<TagReadResult>> readMany(QStringList paths);

    // The same, synchronously on the calling thread, for a local file. Exposed for the
    // benchmark and tests.
    static TagReadResult readLocalFile(const QString& path, bool withPicture);

    // Bytes fetched over HTTP by this reader so far (for tests and the log).
    qint64 httpBytesFetched() const;

private:
    struct Http;
    QObject m_context;  // where finished reads resume
    QThreadPool m_workers;
    std::unique_ptr<Http> m_http;
};

// The process-wide reader used by the library synchronisation: the one set with
// setTagReader, else a reader of its own made on first use.
TagReader& tagReader();
void setTagReader(TagReader* reader);

}  // namespace vestrel
