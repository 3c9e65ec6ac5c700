#pragma once
// Holds a thread of the program in the release of a lock, so that the lock
// stays taken while the test brings about something else: the next
// pthread_mutex_unlock of a thread that marked itself (HoldMyNextUnlock)
// waits until the test lets it go, the mutex still locked, and a thread
// that comes meanwhile to lock that mutex is told (IsLockAwaited) before it
// waits for it. A stop that is held so is a stop under way that the test
// controls, and the thread that waits for it is seen waiting.
//
// Including this header replaces the program's pthread_mutex_lock and
// pthread_mutex_unlock (each then calls the next one, the sanitizer's or
// the system's), and, through HeldSocketCalls.h, its socket calls: include
// it in one source file of a program only. Every call passes straight
// through while no hold is set.
//
// Threads: a thread marks itself; the rest is the test's thread. A held
// release waits at most 30 s (CHoldPoint).

#include <atomic>
#include <pthread.h>

#include "HeldSocketCalls.h"
#include "HoldPoint.h"

namespace held_lock_release {

inline CHoldPoint g_unlock;
inline thread_local bool t_holdUnlock = false;
// The mutex whose release is held, while it is.
inline std::atomic<const pthread_mutex_t*> g_heldMutex{nullptr};
inline std::atomic<bool> g_lockAwaited{false};

using Lock = int (*)(pthread_mutex_t*);
// Resolved at the first call, without a guarded static: the guard itself
// may lock a mutex.
inline std::atomic<Lock> g_systemLock{nullptr};
inline std::atomic<Lock> g_systemUnlock{nullptr};

inline Lock Next(std::atomic<Lock>& slot, const char* name)
{
    Lock call = slot.load();
    if (!call) {
        call = held_socket_calls::SystemCall<Lock>(name);
        slot.store(call);
    }
    return call;
}

// The calling thread's next release of a mutex waits until ReleaseUnlock,
// the mutex still locked.
inline void HoldMyNextUnlock()
{
    g_lockAwaited = false;
    g_unlock.Hold();
    t_holdUnlock = true;
}
inline bool IsUnlockHeld()
{
    return g_unlock.IsWaiting();
}
// Whether a thread has come to lock the mutex whose release is held.
inline bool IsLockAwaited()
{
    return g_lockAwaited.load();
}
inline void ReleaseUnlock()
{
    g_unlock.Release();
}

} // namespace held_lock_release

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    if (mutex == held_lock_release::g_heldMutex.load())
        held_lock_release::g_lockAwaited = true;
    return held_lock_release::Next(held_lock_release::g_systemLock, "pthread_mutex_lock")(mutex);
}

extern "C" int pthread_mutex_unlock(pthread_mutex_t* mutex) noexcept
{
    if (held_lock_release::t_holdUnlock) {
        held_lock_release::t_holdUnlock = false;
        held_lock_release::g_heldMutex = mutex;
        held_lock_release::g_unlock.Pass();
        held_lock_release::g_heldMutex = nullptr;
    }
    return held_lock_release::Next(held_lock_release::g_systemUnlock, "pthread_mutex_unlock")(mutex);
}
