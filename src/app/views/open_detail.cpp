#include "views/open_detail.h"

#include "shell/layers_manager.h"
#include "shell/picture_loader.h"

#include <QSet>

#include <type_traits>
#include <variant>

namespace vestrel {

QCoro::Task<> openDetailWhenLoaded(Services& services, QString key, LayerItem item, CoverPicturePtr picture) {
    // A cover still loading opens its page once it has loaded, so the page has its cover.
    // Taps on it meanwhile open nothing more.
    static QSet<const void*> waiting;
    const void* record = std::visit(
        [](const auto& value) -> const void* {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::monostate> || std::is_same_v<Value, QString>)
                return nullptr;
            else
                return value.get();
        },
        item);
    if (waiting.contains(record))
        co_return;
    if (picture && !picture->isLoaded) {
        waiting.insert(record);
        co_await loadPictureSafe(picture);
        waiting.remove(record);
    }
    co_await services.layers().pushDetail(key, item);
}

}  // namespace vestrel
