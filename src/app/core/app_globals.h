#pragma once
// Process-wide values that many subsystems read: where the program keeps its files,
// which source is active and which language the user chose.

#include "core/source_type.h"
#include "core/value_notifier.h"

#include <QString>

namespace vestrel {

// The application-support directory, root of every file the program keeps. Resolved
// once at start-up; tests point it at a temporary directory before anything else runs.
QString appSupportDir();
void setAppSupportDir(const QString& path);

// The active source. `setSourceType` writes the three values together.
SourceType sourceType();
bool isStreamSource();
bool isNotStreamSource();
void setSourceType(SourceType type);

// The chosen language as a language code ("en", "zh"); empty means follow the system.
Notifier<QString>& localeNotifier();

}  // namespace vestrel
