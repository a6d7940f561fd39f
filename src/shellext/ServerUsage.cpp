#include "shellext/ServerUsage.h"

#include <atomic>

namespace {

std::atomic<long> liveObjects{0};
std::atomic<long> factoryLocks{0};

} // namespace

void ServerUsage::ObjectCreated() { ++liveObjects; }

void ServerUsage::ObjectDestroyed() { --liveObjects; }

void ServerUsage::Lock(bool lock)
{
    if (lock) {
        ++factoryLocks;
        return;
    }
    // An unlock without its lock must not count against another caller's lock.
    long locks = factoryLocks.load();
    while (locks > 0 && !factoryLocks.compare_exchange_weak(locks, locks - 1)) {
    }
}

bool ServerUsage::InUse() { return liveObjects.load() != 0 || factoryLocks.load() != 0; }
