/*
 * Picks the TagLib class for an audio stream from a file extension and returns the opened file
 * with a format label. extensionOf gives the lower-case form that openTagFile compares against, so
 * names should pass through it first. Opening doesn't prove the content readable: the caller still
 * has to check isValid on the file.
 */
#include "library/tag_file.h"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>

namespace vestrel {

// "/music/a.b/Song.FLAC" gives "flac". Taking the last segment first keeps a dot in a folder name
// from counting. A leading dot alone makes no extension, so ".mp3" gives an empty string, as does
// a name without a dot.
QString extensionOf(const QString& name) {
    const QString file = name.section(QLatin1Char('/'), -1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? file.mid(dot + 1).toLower() : QString();
}

namespace {

// TagLib takes no ownership of a stream passed in this way, so the unique_ptr frees the file and
// the stream stays with the caller.
template <typename F, typename... Args>
OpenedTagFile make(const char* format, Args&&... args) {
    return {std::make_unique<F>(std::forward<Args>(args)...), QString::fromLatin1(format)};
}

}  // namespace

OpenedTagFile openTagFile(TagLib::IOStream* s, const QString& ext) {
    using namespace TagLib;
    constexpr auto style = AudioProperties::Average;
    auto* id3 = ID3v2::FrameFactory::instance();
    if (ext == u"mp3" || ext == u"mp2")
        return make<MPEG::File>("mpeg", s, id3, true, style);
    // Shares the MPEG class with mp3 but has its own label. The tag reader relies on this class
    // when it reads the frame headers of an aac file.
    if (ext == u"aac")
        return make<MPEG::File>("aac", s, id3, true, style);
    if (ext == u"flac")
        return make<FLAC::File>("flac", s, id3, true, style);
    if (ext == u"m4a" || ext == u"m4b" || ext == u"m4r" || ext == u"mp4")
        return make<MP4::File>("mp4", s, true, style);
    if (ext == u"wav")
        return make<RIFF::WAV::File>("wav", s, true, style);
    if (ext == u"aiff" || ext == u"aif")
        return make<RIFF::AIFF::File>("aiff", s, true, style);
    if (ext == u"ogg" || ext == u"oga" || ext == u"opus" || ext == u"spx") {
        // Ogg holds several codecs; look at the content rather than trust the name.
        if (Ogg::Vorbis::File::isSupported(s))
            return make<Ogg::Vorbis::File>("vorbis", s, true, style);
        if (Ogg::Opus::File::isSupported(s))
            return make<Ogg::Opus::File>("opus", s, true, style);
        if (Ogg::Speex::File::isSupported(s))
            return make<Ogg::Speex::File>("speex", s, true, style);
        if (Ogg::FLAC::File::isSupported(s))
            return make<Ogg::FLAC::File>("flac", s, true, style);
        // An Ogg container with another codec ends up like an unknown extension: a null file and
        // an empty format.
        return {};
    }
    if (ext == u"ape")
        return make<APE::File>("ape", s, true, style);
    if (ext == u"mpc")
        return make<MPC::File>("mpc", s, true, style);
    if (ext == u"wv")
        return make<WavPack::File>("wavpack", s, true, style);
    return {};
}

}  // namespace vestrel
