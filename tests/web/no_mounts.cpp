// The wasm C library declares mount and umount2 but has neither: here they
// fail as a system without the right to mount would, and the tests that
// need a small file system skip.
#include <sys/mount.h>

#include <cerrno>

extern "C" int mount(const char*, const char*, const char*, unsigned long, const void*) {
    errno = ENOSYS;
    return -1;
}

extern "C" int umount2(const char*, int) {
    errno = ENOSYS;
    return -1;
}
