#pragma once
// Registers the text classes with the reflection registry: Font (a shared object scripts hold
// through std::shared_ptr), its metrics, and the text enumerations (TextAnchor, FontStyle, the wrap
// modes). Safe to call more than once.
namespace tessary {

void RegisterTextClasses();

}  // namespace tessary
