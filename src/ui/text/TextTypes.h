#pragma once
namespace tessary {

// Registers the text widgets (hyperlink text, fitting, paging, rich-text alpha, language text) and
// their records for scripts, scene and template files. A second call does nothing.
void RegisterUiTextTypes();

}  // namespace tessary
