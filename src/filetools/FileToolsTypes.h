#pragma once
// Registers the file tools' script-visible classes (a second call does nothing).
namespace tessary {
void RegisterFileToolsTypes();
}
