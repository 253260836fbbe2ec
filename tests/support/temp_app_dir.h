#pragma once
// A fresh application-support directory for one test: every file the code under test
// writes lands in a temporary directory that disappears with the fixture.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vestrel::test {

class TempAppDir : public ::testing::Test {
protected:
    void SetUp() override;
    QString path(const QString& relative) const;
    QTemporaryDir dir;
};

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);
QString fixturePath(const QString& relative);

}  // namespace vestrel::test
