// GoogleTest inside a QApplication, so that tests can run event loops, coroutines
// (awaited through awaitTask) and offscreen windows. Each test starts from the same process-wide state
// (process_state_reset.h), so the cases of a program pass in any order.

#include "process_state_reset.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vestrel-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new vestrel::test::ProcessStateReset);
    return RUN_ALL_TESTS();
}
