/* Preloaded into the SDL game by cpu_frames.py: records the time of every
 * SDL_RenderPresent and of every SDL_GetKeyboardState (the keyboard is read
 * once a pass, so these are the passes the frame clock paces, also where a
 * present is left out for a frame like the last). The frame period is so
 * measured from outside the game, on any build of it. The times go to
 * $VX_PRESENT_LOG and $VX_PRESENT_LOG.passes (one nanosecond count a line)
 * when the process ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define MAX_PRESENTS (1 << 17)

static long long g_times[MAX_PRESENTS];
static int g_count;
static long long g_passes[MAX_PRESENTS];
static int g_passCount;

static long long Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

const unsigned char* SDL_GetKeyboardState(int* numkeys) {
    static const unsigned char* (*real)(int*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_GetKeyboardState");
    if (g_passCount < MAX_PRESENTS) g_passes[g_passCount++] = Now();
    return real(numkeys);
}

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    if (g_count < MAX_PRESENTS) g_times[g_count++] = Now();
}

__attribute__((destructor)) static void WriteTimes(void) {
    const char* path = getenv("VX_PRESENT_LOG");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    for (int i = 0; i < g_count; ++i) fprintf(f, "%lld\n", g_times[i]);
    fclose(f);
    char passes[4096];
    snprintf(passes, sizeof passes, "%s.passes", path);
    f = fopen(passes, "w");
    if (!f) return;
    for (int i = 0; i < g_passCount; ++i) fprintf(f, "%lld\n", g_passes[i]);
    fclose(f);
}
