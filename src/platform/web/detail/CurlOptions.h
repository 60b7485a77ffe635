#pragma once
// Settings every transfer of platform/web shares. Certificate checks are left
// at libcurl's defaults (peer and host verified) on purpose.
#include <curl/curl.h>

namespace tessary::webdetail {

// No signals (worker thread), redirects limited to http/https, an error text buffer.
void ApplyCommonOptions(CURL* easy, char* errorBuffer);
long SecondsToMs(double seconds);

}  // namespace tessary::webdetail
