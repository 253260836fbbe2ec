#pragma once
// Opening an audio file with the TagLib class of its format, shared by the tag reader and
// the tag writer so both handle the same formats the same way.

#include <QString>

#include <taglib/tfile.h>
#include <taglib/tiostream.h>

#include <memory>

namespace vestrel {

// The lower-case extension of the last segment of a path or URL path, without the dot.
QString extensionOf(const QString& name);

struct OpenedTagFile {
    std::unique_ptr<TagLib::File> file;  // null when the format is not supported
    QString format;                      // "mpeg", "flac", "mp4", "vorbis", ...
};

// Opens `stream` as the format its extension `ext` names; an Ogg file is told apart by
// its content. The stream must outlive the file.
OpenedTagFile openTagFile(TagLib::IOStream* stream, const QString& ext);

}  // namespace vestrel
