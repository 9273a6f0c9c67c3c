/*
 * Pins glibc's mmap threshold at 1 MiB; does nothing without glibc.
 */
#include "core/platform/frame_memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void returnFreedFramesToTheSystem() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}
