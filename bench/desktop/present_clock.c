/* Preloaded into the SDL game by cpu_frames.py: records the time of every
 * SDL_RenderPresent, so the frame period is measured from outside the game,
 * on any build of it. The times go to $VX_PRESENT_LOG (one nanosecond
 * count a line) when the process ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define MAX_PRESENTS (1 << 17)

static long long g_times[MAX_PRESENTS];
static int g_count;

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (g_count < MAX_PRESENTS) g_times[g_count++] = ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

__attribute__((destructor)) static void WriteTimes(void) {
    const char* path = getenv("VX_PRESENT_LOG");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    for (int i = 0; i < g_count; ++i) fprintf(f, "%lld\n", g_times[i]);
    fclose(f);
}
