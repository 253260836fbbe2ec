// A shared library that loads but is no application library: it has no entry point.

extern "C" __attribute__((visibility("default"))) int vestrel_something_else() { return 0; }
