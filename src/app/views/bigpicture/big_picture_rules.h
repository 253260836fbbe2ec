#pragma once
// The rules of the big-picture form that are worth a test: how its three focus regions
// answer keys and gamepad intents, which pages have an options button, and the process-wide
// flag that lets the playing song recolour the form's accents.

#include "core/source_type.h"
#include "core/value_notifier.h"
#include "shell/gamepad.h"

#include <optional>

namespace vestrel {

// The three focus regions of the form: the top bar, the panel strip and the bottom bar.
enum class BigRegion { top = 0, content = 1, bottom = 2 };

// What a region does with one key or intent: the region to focus (none: nothing), and
// whether the input ends there. A region consumes what it acts on, so focus never moves
// twice for one press.
struct RegionStep {
    std::optional<BigRegion> focus;
    bool stop = false;
    bool operator==(const RegionStep&) const = default;
};

// The gate of a region for a gamepad intent bound for a control inside it.
RegionStep regionIntentStep(BigRegion region, Gamepad::Intent intent);
// The key listener of a region for a key press (Qt::Key) inside it.
RegionStep regionKeyStep(BigRegion region, int key);

// The panels of the strip, in order.
enum class BigPage { home, songs, artists, albums, folders, mostPlayed, recentlyPlayed, playlists, settings };
inline constexpr int kBigPageCount = 9;

// Songs, Artists, Albums, Most Played and Recently Played have an options button; the two
// history pages have none on a Navidrome source.
bool bigPageHasOptions(int page, SourceType source);

// While true, a change of the playing song in the big-picture form recolours its accents
// from the new song's cover. The detail pages change it while they show.
Notifier<bool>& useCurrentSongForBg();

}  // namespace vestrel
