// Interposes pthread_mutex_lock and pthread_mutex_trylock to count locks per thread, then calls
// the real functions.
#include "LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local long long locksHere = 0;

// RTLD_NEXT finds the next definition of the name after this library in search order, which is the
// real pthread function these definitions hide.
template <typename Function>
Function realFunction (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // Looked up once, on the first call, and kept in a function-local static.
    static const Lock real = realFunction<Lock> ("pthread_mutex_lock");
    // The count rises before the real call, so a trylock that fails to take the mutex still
    // counts.
    ++locksHere;
    return real (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const Lock real = realFunction<Lock> ("pthread_mutex_trylock");
    ++locksHere;
    return real (mutex);
}

namespace testsupport
{
long long locksOnThisThread() noexcept
{
    return locksHere;
}
} // namespace testsupport
