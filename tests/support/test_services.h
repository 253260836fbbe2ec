#pragma once
// The services a test's screens reach: a fresh `Services` over the process-wide parts
// before every test (the test main's reset builds it), also the services of every QML
// engine the test makes. A test with an engine of its own puts it in (`setEngine`).

#include "core/services.h"

namespace vestrel::test {

Services& services();
// Replaces the services by fresh ones; the reset before each test calls it.
void resetServices();

}  // namespace vestrel::test
