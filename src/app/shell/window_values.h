#pragma once
// The window's remembered geometry and the mini player's layout choices: process-wide
// values that "window_config.json" keeps (see WindowGeometryStore) and that the view
// switches of the title bar, the mini player and the big-picture form reuse. Sizes and
// positions are logical pixels; a position is the window's top-left corner.

#include "core/value_notifier.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

class QTimer;

namespace vestrel {

// Size in the normal and big-picture forms; 1050 x 700 until known.
QSizeF& mainSize();
// Size in the mini form; 325 x 325 until known.
QSizeF& miniSize();
// Top-left corner in the normal form, none until known.
std::optional<QPointF>& mainPosition();
// Top-left corner in the mini form, none until known.
std::optional<QPointF>& miniPosition();
// The normal window was maximised.
bool& mainMaximized();
// The window is maximised now.
Notifier<bool>& isMaximizedNotifier();
// The window is in full screen now.
Notifier<bool>& isFullScreenNotifier();

// True while the window is being switched between the normal and the mini form: its
// moves and resizes then belong to neither form and are not recorded.
bool& isSwitchingViewMode();

// Height of the mini player's main area (default 325).
double& miniViewMainHeight();
// The mini player shows its bottom panel.
bool& miniViewDisplayBottom();
// The bottom panel shows lyrics (true) or the play queue (false).
Notifier<bool>& miniViewDisplayLyricsNotifier();
// The mini player's control overlay is shown.
Notifier<bool>& miniModeDisplayOverlayNotifier();
// The mini player's overlay hide timer: single-shot, 1 second; when it fires the control
// overlay is hidden. Active means "a timer runs"; stopped means "none".
QTimer& miniOverlayHideTimer();

}  // namespace vestrel
