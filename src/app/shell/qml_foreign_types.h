#pragma once
// Types of the lower rooms that QML reaches through properties of other objects but never
// creates: declared to the module here so that the tools know their members. The rooms
// below the shell do not depend on Qt's QML registration.

#include "core/value_notifier.h"
#include "playback/equalizer.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace vestrel {

// `owner.somethingNotifier.value`; QML names it as the type of a property that holds one.
struct ValueNotifierForeign {
    Q_GADGET
    QML_FOREIGN(vestrel::ValueNotifier)
    QML_NAMED_ELEMENT(ValueNotifier)
    QML_UNCREATABLE("an observable value owned by C++")
};

// `Playback.equalizer`
struct EqualizerForeign {
    Q_GADGET
    QML_FOREIGN(vestrel::Equalizer)
    QML_NAMED_ELEMENT(Equalizer)
    QML_UNCREATABLE("the engine's equalizer")
};

}  // namespace vestrel
