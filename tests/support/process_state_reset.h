#pragma once
// The program keeps some state for the whole process (the active source, its server
// clients, the interface language, the services the screens reach). Every test starts from the same such state,
// whatever ran before it in the same program: the test main installs this listener, which puts that state back before
// each test, so no test can lean on what an earlier one left behind.

#include <gtest/gtest.h>

namespace vestrel::test {

class ProcessStateReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override;
};

// What the listener does, for a test that needs it in the middle of a case.
void resetProcessState();

}  // namespace vestrel::test
