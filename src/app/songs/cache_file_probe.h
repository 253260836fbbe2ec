#pragma once

#include <QString>

#include <chrono>

namespace vestrel {

// Whether `dir/name` exists, for the cache tests that every song record makes while a
// library of 100,000 songs is built. Each thread keeps its recently used directories
// open and asks relative to them, which spares the kernel walking the whole path on
// every test. A directory removed since it was opened is opened again; a directory that
// does not exist gives false, and is looked for again only once its parent changed.
// `name` must be a plain file name.
bool fileExistsIn(const QString& dir, const QString& name);

// How long an open directory is trusted before it is checked for removal again. Within
// that time a removed (and recreated) directory can only make a file look absent.
inline std::chrono::nanoseconds fileProbeRecheckInterval{std::chrono::milliseconds(100)};

}  // namespace vestrel
