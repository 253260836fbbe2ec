#pragma once
// The types of QML module Vestrel that are declared in C++ (QML_ELEMENT) are registered
// when the module is first imported, unless types were already registered by hand under
// its name: then Qt 6.4 treats the module as known and never registers the declared ones.
// Code that registers types by hand calls this first.

namespace vestrel {

// Registers the declared types unless they already are; safe to call more than once.
void registerDeclaredQmlTypes();

}  // namespace vestrel
