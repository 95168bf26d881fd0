#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Hands the heap pages freed by a large piece of work (a reading, a rebuild of the library's
// list) back to the system: glibc keeps freed memory for later use, so without this the program
// stays as large as the work made it.
inline void ReleaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
