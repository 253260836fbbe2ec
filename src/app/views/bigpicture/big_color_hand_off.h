#pragma once
// How the big-picture detail pages hand the accent colours over: which cover recolours the
// form's accents while a page shows, and what comes back when it closes.

#include "songs/cover_picture.h"

#include <QObject>

namespace vestrel {

class ColorManager;
class PlaybackEngine;
class Services;

// The accent-colour hand-off of one detail page. An album page remembers the flag and
// the accents' picture and turns the flag off, an artist page turns it on, a folder or
// playlist page turns it off; each recolours the accents after the frame of every step.
class BigColorHandOff {
public:
    enum class Kind { album, artist, list };

    BigColorHandOff(Kind kind, Services& services) : m_kind(kind), m_services(services) {}
    // `ownPicture`: the album's or the list's first cover (unused for an artist).
    void open(QObject* page, CoverPicturePtr ownPicture);
    void close();

private:
    Kind m_kind;
    Services& m_services;
    bool m_savedFlag = true;
    CoverPicturePtr m_savedPicture;
    bool m_open = false;
};

// The accents from `picture` after the next frame.
void recolorAccentsAfterFrame(ColorManager& colors, CoverPicturePtr picture);
// The playing song's cover, none without one.
CoverPicturePtr currentSongPicture(const PlaybackEngine& engine);

}  // namespace vestrel
