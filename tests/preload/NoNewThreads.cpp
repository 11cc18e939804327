// SPDX-License-Identifier: MIT
// Loaded with LD_PRELOAD, makes every pthread_create fail as it does on a
// machine whose process or thread limit is reached (EAGAIN), so that a test
// can run the program where no thread can be started.
#include <pthread.h>

#include <cerrno>

extern "C" int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
    return EAGAIN;
}
