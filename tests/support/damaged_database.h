#pragma once
// Damages a real SQLite file the way a failing disk does: one page overwritten with bytes
// that are no b-tree page, so that reading it gives "database disk image is malformed".

#include "temp_app_dir.h"

#include <QByteArray>
#include <QString>

namespace vestrel::test {

// `page` counts from 1 (the header page); page 2 holds the first table of a new file.
inline void damageDatabasePage(const QString& file, int page) {
    QByteArray bytes = readAll(file);
    ASSERT_GE(bytes.size(), 100);
    const int stored = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    const int pageSize = stored == 1 ? 65536 : stored;
    ASSERT_GE(bytes.size(), qsizetype(page) * pageSize) << "the file has no page " << page;
    bytes.replace(qsizetype(page - 1) * pageSize, pageSize, QByteArray(pageSize, '\xff'));
    writeAll(file, bytes);
}

}  // namespace vestrel::test
