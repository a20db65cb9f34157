// What glibc's allocator holds in a program that does not say it itself: the
// random-use benchmark loads this into the Standalone with LD_PRELOAD. When
// MRV_HEAP_REPORT names a file, a thread of its own appends a line to it each
// second:
//   <CLOCK_MONOTONIC ns> in_use=<bytes> free=<bytes> mmapped=<bytes>
// (in use and free summed over every arena, mmapped the blocks glibc maps on
// their own), and every minute malloc_info's XML, arena by arena, to the same
// name with ".arenas" appended. Nothing without the variable.
//
// Threads: its own, which takes each arena's lock for a moment at every
// sample; the program's audio thread allocates nothing, so never waits for
// it. It runs until the process ends.
#define _GNU_SOURCE
#include <malloc.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static char reportPath[4096];

static long long monotonicNs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void* sample(void* unused)
{
    (void)unused;
    char arenasPath[sizeof reportPath + 8];
    snprintf(arenasPath, sizeof arenasPath, "%s.arenas", reportPath);
    for (unsigned second = 0;; ++second)
    {
        const struct mallinfo2 info = mallinfo2();
        FILE* report = fopen(reportPath, "a");
        if (report != NULL)
        {
            fprintf(report, "%lld in_use=%zu free=%zu mmapped=%zu\n", monotonicNs(), info.uordblks + info.hblkhd,
                    info.fordblks, info.hblkhd);
            fclose(report);
        }
        if (second % 60 == 0)
        {
            FILE* arenas = fopen(arenasPath, "a");
            if (arenas != NULL)
            {
                fprintf(arenas, "<sample ns=\"%lld\">\n", monotonicNs());
                malloc_info(0, arenas);
                fprintf(arenas, "</sample>\n");
                fclose(arenas);
            }
        }
        sleep(1);
    }
    return NULL;
}

__attribute__((constructor)) static void startReporting(void)
{
    const char* path = getenv("MRV_HEAP_REPORT");
    if (path == NULL || *path == '\0' || strlen(path) >= sizeof reportPath)
        return;
    strcpy(reportPath, path);
    pthread_t thread;
    if (pthread_create(&thread, NULL, sample, NULL) == 0)
        pthread_detach(thread);
}
