/*
 * Keeps one process-wide set of destination keys behind a mutex. TryClaim inserts a key and hands
 * it to the returned object; Release, also run by the destructor and by move assignment, takes it
 * out again.
 */
#include "platform/web/DestinationClaim.h"

#include <filesystem>
#include <mutex>
#include <unordered_set>

namespace tessary {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_set<std::string> claimed;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

std::string DestinationClaim::KeyOf(const std::string& destinationPath) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(destinationPath, ec);
    if (ec) absolute = destinationPath;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, ec);
    if (ec) resolved = absolute.lexically_normal();
    return resolved.string();
}

DestinationClaim DestinationClaim::TryClaim(const std::string& destinationPath) {
    std::string key = KeyOf(destinationPath);
    if (key.empty()) return {};
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // insert() reports false for a key already present, so checking and claiming are one step
    // under the lock.
    if (!registry.claimed.insert(key).second) return {};
    return DestinationClaim(std::move(key));
}

DestinationClaim& DestinationClaim::operator=(DestinationClaim&& other) noexcept {
    if (this != &other) {
        Release();
        key_ = std::move(other.key_);
        // An emptied key turns the source's later Release into a no-op, so it cannot erase the
        // claim that moved here.
        other.key_.clear();
    }
    return *this;
}

void DestinationClaim::Release() {
    if (key_.empty()) return;
    Registry& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        registry.claimed.erase(key_);
    }
    key_.clear();
}

}  // namespace tessary
