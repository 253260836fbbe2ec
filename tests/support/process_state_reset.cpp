/*
 * resetProcessState() drops both server clients before it switches the source back to local, and
 * calls resetServices() last, once the rest is in place.
 */
#include "process_state_reset.h"

#include "test_services.h"

#include "core/app_globals.h"
#include "settings/client_factories.h"

namespace vestrel::test {

void resetProcessState() {
    streamClient().reset();
    webDavClient().reset();
    setSourceType(SourceType::local);
    localeNotifier().setValue(QString());  // follow the system, as at start-up
    resetServices();
}

void ProcessStateReset::OnTestStart(const ::testing::TestInfo&) { resetProcessState(); }

}  // namespace vestrel::test
