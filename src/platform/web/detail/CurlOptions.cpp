#include "platform/web/detail/CurlOptions.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace tessary::webdetail {

bool IsHttps(std::string_view url) {
    if (url.size() < 8) return false;
    constexpr std::string_view kScheme = "https://";
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    }
    return true;
}

void ApplyCommonOptions(CURL* easy, char* errorBuffer, std::string_view url) {
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, std::string(url).c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https address may be redirected to https only: a server cannot move the transfer to plain
    // http, where it could be read and changed on the way.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(url) ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
}

long SecondsToMs(double seconds) {
    if (!(seconds > 0)) return 0;
    double ms = std::ceil(seconds * 1000.0);
    if (ms >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
    return static_cast<long>(ms);
}

}  // namespace tessary::webdetail
