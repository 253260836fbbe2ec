#pragma once
// Opening a card's page: a card whose cover is still loading opens its page once the cover
// has loaded, so the page shows it; taps on it meanwhile open nothing more.

#include "core/services.h"
#include "shell/layer.h"
#include "songs/cover_picture.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace vestrel {

// Opens `item` as a detail on the root `key` of the layers of `services`; when its cover is
// still loading, once it has loaded. Completes when the page was asked for.
QCoro::Task<> openDetailWhenLoaded(Services& services, QString key, LayerItem item, CoverPicturePtr picture);

}  // namespace vestrel
