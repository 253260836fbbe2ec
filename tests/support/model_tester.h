#pragma once
// Qt's model tester on a list model for as long as the returned object lives. It checks
// every index the model hands out and every row signal it gives: rows that change between
// a begin and its end, rows outside begin/end, an insert or removal that also changes the
// rows beside it. The first fault ends the test program with Qt's message.

#include <QAbstractItemModelTester>

#include <memory>

namespace vestrel::test {

using ModelTester = std::unique_ptr<QAbstractItemModelTester>;

inline ModelTester testModel(QAbstractItemModel* model) {
    return std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
}

}  // namespace vestrel::test
