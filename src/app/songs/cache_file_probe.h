#pragma once

#include <QString>

#include <chrono>

namespace vestrel {

// Whether `dir/name` exists, for the cache tests that every song record makes while a
// library of 100,000 songs is built. Each thread keeps its recently used directories
// open and asks relative to them, which spares the kernel walking the whole path on
// every test; a directory that has not changed for a while is read once and answers from
// its names until it changes. A directory removed since it was opened is opened again; a directory that
// does not exist gives false, and is looked for again only once its parent changed.
// `name` must be a plain file name.
bool fileExistsIn(const QString& dir, const QString& name);

// How long an open directory is trusted before it is checked for removal again. Within
// that time a removed (and recreated) directory can only make a file look absent.
inline std::chrono::nanoseconds fileProbeRecheckInterval{std::chrono::milliseconds(100)};
// A directory last changed longer ago than this is read once and then answers from its
// names until it changes; a more recently changed one is asked name by name, since a
// change within the same tick of the file system's clock could leave its time as it was.
inline std::chrono::nanoseconds fileProbeSettledAge{std::chrono::seconds(1)};
// How long the names read are trusted without looking at the directory again. A file made
// or removed within that time may be answered as before, just as it would be had it
// changed right after the test.
inline std::chrono::nanoseconds fileProbeListingTrust{std::chrono::milliseconds(1)};

}  // namespace vestrel
