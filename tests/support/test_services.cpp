#include "test_services.h"

#include "service_wiring.h"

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
    Services::setForEnginesWithout(current().get());
}

}  // namespace vestrel::test
