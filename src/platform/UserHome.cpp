#include "platform/UserHome.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <vector>

namespace kestrovan {

namespace {

std::filesystem::path processHome() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::filesystem::path(home) : std::filesystem::path();
}

}  // namespace

std::filesystem::path realHomeDirectory() {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    for (;;) {
        passwd entry{};
        passwd* result = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error == 0 && result != nullptr && result->pw_dir != nullptr && result->pw_dir[0] != '\0') {
            return std::filesystem::path(result->pw_dir);
        }
        return processHome();
    }
}

std::filesystem::path configHomeDirectory() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr) {
        std::filesystem::path path(config);
        if (path.is_absolute()) {
            return path;
        }
    }
    auto home = processHome();
    if (home.empty()) {
        home = realHomeDirectory();
    }
    return home / ".config";
}

}  // namespace kestrovan
