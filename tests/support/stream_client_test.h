#pragma once
// Fixture of the streaming-client tests: a temporary application directory, the active
// source, a library id map the clients convert into, and the log lines written since
// the test began.

#include "temp_app_dir.h"

#include "core/source_type.h"
#include "songs/song.h"

#include <QString>

namespace vestrel::test {

class StreamClientTest : public TempAppDir {
protected:
    explicit StreamClientTest(SourceType source) : m_source(source) {}
    void SetUp() override;
    void TearDown() override;
    // The log text written since SetUp.
    QString newLog() const;

    SongMap songMap;

private:
    SourceType m_source;
    qsizetype m_logStart = 0;
};

}  // namespace vestrel::test
