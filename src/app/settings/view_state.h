#pragma once
// Which form of the window is showing and whether the lyrics page is open: the colour
// choice, the keyboard handler and the playback engine read them.

#include "core/value_notifier.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

namespace vestrel {

// QML reads the forms as `View.ViewMode.mini`.
namespace view_modes {
Q_NAMESPACE
QML_NAMED_ELEMENT(View)

// The desktop or phone-style window, the small always-on-top player, the window-filling
// big-picture form.
enum class ViewMode { normal, mini, bigPicture };
Q_ENUM_NS(ViewMode)
}  // namespace view_modes

using ViewMode = view_modes::ViewMode;

Notifier<ViewMode>& viewModeNotifier();

// True while the lyrics page exists: set when it is created, cleared when it is disposed.
Notifier<bool>& isLyricsPageOpen();

}  // namespace vestrel
