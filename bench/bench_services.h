#pragma once
// The services the benchmarks' screens reach: the process-wide parts, also those of every
// QML engine a benchmark makes (the program attaches its own to its one engine).

#include "core/services.h"
#include "service_wiring.h"

namespace vestrel {

inline Services& benchServices() {
    static auto* services = [] {
        auto* made = new Services(processServiceParts());
        Services::setForEnginesWithout(made);
        return made;
    }();
    return *services;
}

}  // namespace vestrel
