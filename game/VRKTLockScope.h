// Holds the application's lock for a scope: the loader thread and the main thread take
// turns with the device under it. Released however the scope ends, so that an exception
// cannot leave the other thread waiting for ever.
#pragma once
#include "MirqWindowBase.h"

class CVRKTLockScope {
public:
    // Takes nothing when app is null or take is false.
    explicit CVRKTLockScope(CMirqWindowBase* app, bool take = true) : m_app(take ? app : nullptr)
    {
        if (m_app) {
            m_app->Lock();
        }
    }
    ~CVRKTLockScope()
    {
        if (m_app) {
            m_app->Unlock();
        }
    }
    CVRKTLockScope(const CVRKTLockScope&) = delete;
    CVRKTLockScope& operator=(const CVRKTLockScope&) = delete;

private:
    CMirqWindowBase* m_app;
};
