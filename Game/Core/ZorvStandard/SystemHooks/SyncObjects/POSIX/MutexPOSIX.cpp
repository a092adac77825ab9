/*
 * Sets up and releases the pthread mutex behind Mutex, with a type attribute that decides whether
 * its owner may lock it again.
 */
#include "ZorvStandard/SystemHooks/Assert.h"
#include "ZorvStandard/SystemHooks/SyncObjects/Mutex.h"

namespace Zorv {

Mutex::Mutex(bool recursive) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_DEFAULT);
    const int error = pthread_mutex_init(&mMutex, &attributes);
    // The initialised mutex does not depend on the attributes object any more.
    pthread_mutexattr_destroy(&attributes);
    if (error != 0)
        ZORV_ASSERT(false);
}

Mutex::~Mutex() {
    pthread_mutex_destroy(&mMutex);
}

MutexPtr_t Mutex::Create(bool recursive) {
    return std::make_unique<Mutex>(recursive);
}

} // namespace Zorv
