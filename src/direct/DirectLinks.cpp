/*
 * Builds the link to the feedback page and reads the system version that goes into it.
 * runningSystemVersion asks the kernel for its release text and hands it to parseSystemVersion;
 * feedback writes such a version out as text and appends it to the fixed address, after the
 * program's version if there is one. Both values pass through percentEncoded, so neither can break
 * the query apart.
 */
#include "direct/DirectLinks.h"

#include <sys/utsname.h>

#include <cctype>
#include <charconv>

namespace kestrovan {

namespace {

constexpr std::string_view feedbackAddress = "https://kestrovan.net/feedback";

std::string percentEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // isalnum is undefined for negative values, which a plain char can have for bytes above
        // 127.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        }
    }
    return out;
}

}  // namespace

SystemVersion parseSystemVersion(const std::string& release) {
    int numbers[3] = {0, 0, 0};
    const char* at = release.data();
    const char* end = release.data() + release.size();
    for (int i = 0; i < 3; ++i) {
        const auto [next, error] = std::from_chars(at, end, numbers[i]);
        // Text without a number here, as after the dot in "5.x", ends the reading and gives 5.0.0.
        if (error != std::errc{}) {
            numbers[i] = 0;
            break;
        }
        at = next;
        if (at == end || *at != '.') {
            break;
        }
        ++at;
    }
    return {numbers[0], numbers[1], numbers[2]};
}

SystemVersion runningSystemVersion() {
    utsname names{};
    if (uname(&names) != 0) {
        return {};
    }
    return parseSystemVersion(names.release);
}

namespace DirectLinks {

std::string feedback(const std::optional<std::string>& appVersion, SystemVersion os) {
    std::string system = std::to_string(os.major);
    system += '.';
    system += std::to_string(os.minor);
    // 6.1.0 is written as 6.1, but 6.1.7 in full.
    if (os.patch != 0) {
        system += '.';
        system += std::to_string(os.patch);
    }
    std::string url(feedbackAddress);
    char separator = '?';
    if (appVersion) {
        url += separator;
        url += "v=" + percentEncoded(*appVersion);
        separator = '&';
    }
    url += separator;
    url += "os=" + percentEncoded(system);
    return url;
}

}  // namespace DirectLinks
}  // namespace kestrovan
