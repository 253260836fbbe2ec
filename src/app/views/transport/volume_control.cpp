/*
 * Turns slider, wheel and speaker input into volumes for the engine. A drag applies many volumes
 * and calls savePlayState once, in dragEnded, while a scroll or an effective speaker press calls
 * it straight away.
 */
#include "views/transport/volume_control.h"

#include "shell/song_options.h"

#include <algorithm>

namespace vestrel {

VolumeControl::VolumeControl(QObject* parent) : QObject(parent) {}

VolumeControl::VolumeControl(Services& services, QObject* parent) : QObject(parent), ServicesReceiver(services) {
    receiveServices();
}

void VolumeControl::receiveServices() {
    engine().volumeNotifier().listen(this, [this] { emit volumeChanged(); });
}

std::optional<double>& VolumeControl::mutedVolume() {
    static std::optional<double> value;
    return value;
}

double VolumeControl::afterScroll(double volume, double deltaY) {
    // A volume of 0.99 scrolled up comes to 1.01 and is cut to 1.
    return std::clamp(deltaY < 0 ? volume + kScrollStep : volume - kScrollStep, 0.0, 1.0);
}

void VolumeControl::apply(double value) { engine().applyVolume(value); }

void VolumeControl::dragTo(double value) { apply(std::clamp(value, 0.0, 1.0)); }

void VolumeControl::dragEnded() { engine().savePlayState(); }

void VolumeControl::scroll(double deltaY) {
    apply(afterScroll(volume(), deltaY));
    engine().savePlayState();
}

void VolumeControl::speakerPressed() {
    if (volume() != 0) {
        // Remembered before the volume drops, since volume() would read 0 afterwards.
        mutedVolume() = volume();
        apply(0);
    } else if (mutedVolume()) {
        apply(*mutedVolume());
    } else {
        // Silent with nothing remembered: there is no volume to return to, so nothing is applied
        // or saved.
        return;
    }
    engine().savePlayState();
}

void VolumeControl::speakerShown() {
    if (volume() != 0)
        mutedVolume().reset();
}

}  // namespace vestrel
