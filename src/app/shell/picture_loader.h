#pragma once
// Turns a cover picture record into a cache file and a colour: loads the picture once from
// wherever the active source keeps it (the tag of a local or WebDAV file, or the streaming
// server), through the picture load scheduler, and computes its average colour.

#include "core/value_notifier.h"
#include "shell/picture_load_scheduler.h"
#include "songs/cover_picture.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QThreadPool>

#include <optional>

namespace vestrel {

// Loads the picture from the active source into its cache file. Always ends with
// `isLoaded` true; `hasFile` becomes true only when a picture was stored. Failures are
// logged and leave no file.
QCoro::Task<> loadPicture(CoverPicturePtr picture);

// Completes when the picture no longer needs loading: at once when it is loaded, else
// after the scheduler has run the load of its key (for the view `widgetId`, if any). A
// record whose key another record loaded takes its flags from the cache file. When the
// scheduler is cleared meanwhile, it completes with the record still needing a load.
QCoro::Task<> loadPictureSafe(CoverPicturePtr picture, std::optional<int> widgetId = std::nullopt);

// The picture's average colour, loading the picture first when needed; grey #FF9E9E9E
// without a picture, a file or anything decodable. Also sets the dimmed colour of a
// bright picture.
QCoro::Task<QColor> computeColor(CoverPicturePtr picture);

// The first half of loadPictureSafe, for callers that connect instead of awaiting: queues
// the load of the record's key and returns the key's completion signal; null when the
// record needs no load.
PictureLoadSignalPtr requestPictureLoad(const CoverPicturePtr& picture, std::optional<int> widgetId);
// The second half: once the signal has fired, a record whose key another record loaded
// takes its flags from the cache file (loaded; a file when it is there). A record that
// is already loaded, or whose load was called off, is left alone.
void takeLoadOutcome(CoverPicture& picture, const PictureLoadSignal& signal);

// Writes picture bytes as the cache file at `path`, atomically; refuses bytes that are not
// a picture or are too large. Empty on success, else why not. Safe on any thread.
QString storePictureFile(const QString& path, const QByteArray& bytes);

// Raised whenever decoded images must not be reused; cover views put it in their image
// address and ask again.
Notifier<int>& imageCacheGenerationNotifier();
void clearImageCache();

// The threads that read, decode and write pictures, away from the UI thread.
QThreadPool& pictureWorkers();

}  // namespace vestrel
