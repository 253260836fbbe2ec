#include "views/frames/frame_background.h"

#include "settings/theme_state.h"
#include "shell/color_manager.h"
#include "shell/layers_manager.h"
#include "songs/cover_picture_handle.h"

namespace vestrel {

FrameBackground::FrameBackground(QObject* parent) : QObject(parent) {
    connect(&layersManager().backgroundVersionNotifier, &ValueNotifier::changed, this, &FrameBackground::changed);
    connect(&colorManager(), &ColorManager::backgroundCoverArtColorChanged, this, &FrameBackground::changed);
    connect(&mainPageThemeNotifier(), &ValueNotifier::changed, this, &FrameBackground::changed);
}

bool FrameBackground::vivid() const { return mainPageThemeNotifier().value() == ThemeType::vivid; }

QVariant FrameBackground::picture() const {
    const CoverPicturePtr& picture = colorManager().backgroundPicture();
    return picture ? QVariant::fromValue(CoverPictureHandle(picture)) : QVariant();
}

bool FrameBackground::hasPicture() const { return colorManager().backgroundPicture() != nullptr; }

QColor FrameBackground::color() const { return colorManager().backgroundCoverArtColor(); }

}  // namespace vestrel
