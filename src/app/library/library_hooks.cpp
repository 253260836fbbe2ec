/*
 * Hands every caller the same hook table.
 */
#include "library/library_hooks.h"

namespace vestrel {

LibraryHooks& libraryHooks() {
    // Built on first call, all slots empty.
    static LibraryHooks hooks;
    return hooks;
}

}  // namespace vestrel
