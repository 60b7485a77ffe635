#pragma once
// Settings every transfer of platform/web shares. Certificate checks are left
// at libcurl's defaults (peer and host verified) on purpose.
#include <curl/curl.h>

#include <string_view>

namespace tessary::webdetail {

// The address (CURLOPT_URL), no signals (worker thread), http and https only, redirects of an https
// address to https only, an error text buffer.
void ApplyCommonOptions(CURL* easy, char* errorBuffer, std::string_view url);
// Whether the address's scheme is https (letter case ignored).
bool IsHttps(std::string_view url);
long SecondsToMs(double seconds);

}  // namespace tessary::webdetail
