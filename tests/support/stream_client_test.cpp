/*
 * Sets the shared state streaming clients use in a test and marks where its log begins.
 */
#include "stream_client_test.h"

#include "core/app_globals.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "sources/stream_client.h"

namespace vestrel::test {

void StreamClientTest::SetUp() {
    TempAppDir::SetUp();
    setSourceType(m_source);
    streamClientHooks().songMap = [this] { return &songMap; };
    centerMessages().lastCenterMessageTime.reset();
    m_logStart = logger().logText().size();
}

// The hook captures `this`, so it is emptied before the fixture goes.
void StreamClientTest::TearDown() { streamClientHooks().songMap = {}; }

QString StreamClientTest::newLog() const { return logger().logText().mid(m_logStart); }

}  // namespace vestrel::test
