/*
 * Merges the changes of the main page theme, the background version and the background colour into
 * one signal for QML. The getters keep no copy and read the current state at each call. The theme
 * is global and is followed from construction on, while the other two can be followed only once
 * the services are known.
 */
#include "views/frames/frame_background.h"

#include "settings/theme_state.h"
#include "shell/color_manager.h"
#include "shell/layers_manager.h"
#include "songs/cover_picture_handle.h"

namespace vestrel {

FrameBackground::FrameBackground(QObject* parent) : QObject(parent) {
    connect(&mainPageThemeNotifier(), &ValueNotifier::changed, this, &FrameBackground::changed);
}

FrameBackground::FrameBackground(Services& services, QObject* parent) : QObject(parent), ServicesReceiver(services) {
    connect(&mainPageThemeNotifier(), &ValueNotifier::changed, this, &FrameBackground::changed);
    receiveServices();
}

void FrameBackground::receiveServices() {
    // The picture is read again when either of these two fires, since all properties share the one
    // signal.
    connect(&services().layers().backgroundVersionNotifier, &ValueNotifier::changed, this, &FrameBackground::changed);
    connect(&services().colors(), &ColorManager::backgroundCoverArtColorChanged, this, &FrameBackground::changed);
}

bool FrameBackground::vivid() const { return mainPageThemeNotifier().value() == ThemeType::vivid; }

QVariant FrameBackground::picture() const {
    const CoverPicturePtr& picture = services().colors().backgroundPicture();
    return picture ? QVariant::fromValue(CoverPictureHandle(picture)) : QVariant();
}

bool FrameBackground::hasPicture() const { return services().colors().backgroundPicture() != nullptr; }

QColor FrameBackground::color() const { return services().colors().backgroundCoverArtColor(); }

}  // namespace vestrel
