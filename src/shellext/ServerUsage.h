#pragma once

// How many objects of the library live and how many locks its class factory holds: the host may
// unload the library only when both are zero (DllCanUnloadNow). Every handler and factory counts
// itself from construction to destruction.
class ServerUsage {
public:
    static void ObjectCreated();
    static void ObjectDestroyed();
    static void Lock(bool lock);
    static bool InUse();
};
