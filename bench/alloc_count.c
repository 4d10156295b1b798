/* A preload that counts heap allocations and writes the total to the
 * file named by ALLOC_COUNT_FILE when the process ends. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

/* These are glibc's own entry points. Forwarding to them avoids recursion, since a call to malloc
   from inside this malloc would come straight back here. */
extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

/* Threads may allocate at the same time, so each add is atomic; relaxed order is enough because
   only the total matters. Requests are counted before they are forwarded, so failed ones count
   too, and frees subtract nothing. */
static unsigned long allocations;

void* malloc(size_t n) {
    __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
    return __libc_malloc(n);
}

void* calloc(size_t n, size_t size) {
    __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t n) {
    __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
    return __libc_realloc(p, n);
}

void* memalign(size_t align, size_t n) {
    __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED);
    return __libc_memalign(align, n);
}

void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }

int posix_memalign(void** out, size_t align, size_t n) {
    /* The count happens inside memalign, so adding one here would count the request twice. On
       failure the caller's pointer stays untouched. */
    void* p = memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

__attribute__((destructor)) static void report(void) {
    const char* path = getenv("ALLOC_COUNT_FILE");
    if (!path) return;
    /* A 64-bit count takes at most 20 digits, so the newline and NUL fit as well. */
    char text[32];
    const int len = snprintf(text, sizeof text, "%lu\n", allocations);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, text, (size_t)len) < 0) {
    }
    close(fd);
}
