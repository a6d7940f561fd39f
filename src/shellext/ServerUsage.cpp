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
    } else {
        --factoryLocks;
    }
}

bool ServerUsage::InUse() { return liveObjects.load() != 0 || factoryLocks.load() != 0; }
