#include "test_services.h"

#include "service_wiring.h"

#include "shell/song_options.h"
#include "views/bigpicture/big_picture_pages.h"
#include "views/frames/title_bar_controller.h"
#include "views/songs/song_list_selection_controller.h"
#include "views/transport/sleep_timer.h"

#include <memory>
#include <vector>

namespace vestrel::test {

namespace {

std::unique_ptr<Services>& current() {
    static std::unique_ptr<Services> services;
    return services;
}

// Services of earlier tests stay alive: an object an earlier test left behind (a QML
// singleton, a deferred deletion) may still hold them.
std::vector<std::unique_ptr<Services>>& retired() {
    static std::vector<std::unique_ptr<Services>> services;
    return services;
}

}  // namespace

Services& services() {
    if (!current())
        resetServices();
    return *current();
}

void resetServices() {
    if (current())
        retired().push_back(std::move(current()));
    current() = std::make_unique<Services>(processServiceParts());
    Services& fresh = *current();
    Services::setForEnginesWithout(&fresh);
    // The process-wide singletons keep the services of the first engine that made them:
    // an earlier test's, whose engine is gone.
    OptionMenus::instance().useServices(fresh);
    BigPicturePages::instance().useServices(fresh);
    SongListSelectionController::instance().useServices(fresh);
    SleepTimer::instance().useServices(fresh);
    TitleBarController::instance().useServices(fresh);
}

}  // namespace vestrel::test
