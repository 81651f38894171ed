/* Preloaded into the SDL game by cpu_frames.py: times the frames from
 * outside the game, on any build of it.
 *
 * A frame ends where the frame clock lets it go: the last read of the clock
 * (SDL_GetTicks64 or SDL_GetPerformanceCounter, whichever the build reads)
 * before the next pass reads the keyboard (SDL_GetKeyboardState, once a
 * pass). The periods between those ends are the frame periods, whether the
 * frame clock's sleep or a waiting present held the frame. Each end is
 * written with the number of clock reads of its pass and whether the pass
 * slept (nanosleep or SDL_Delay on the game's thread): a frame clock that
 * spins shows as hundreds of reads.
 *
 * VX_DISPLAY_HZ=N emulates a display with a waiting flip, which Xvfb has
 * not: every SDL_RenderPresent returns at the next 1/N s boundary (counted
 * from the first present), as a swap that waits for the display's refresh
 * would. Run it with SDL_RENDER_VSYNC=0, so only the emulated display waits.
 *
 * Written when the process ends, in nanoseconds: $VX_PRESENT_LOG (a
 * present's end and how late the emulated display let it go) and
 * $VX_PRESENT_LOG.ends (a frame's end, its clock reads, 1 if it slept). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#define MAX_FRAMES (1 << 17)

struct Present {
    long long t;
    long long late; /* how late the emulated display let the present go */
};
static struct Present g_presents[MAX_FRAMES];
static int g_presentCount;

struct End {
    long long t;
    int reads;
    int slept;
};
static struct End g_ends[MAX_FRAMES];
static int g_endCount;

/* The pass now running: its last clock read, its reads, whether it slept. */
static long long g_lastRead;
static int g_reads;
static int g_slept;

static long long g_displayPeriod; /* ns; 0: no emulated display */
static long long g_displayStart;

static long long Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static int OnGameThread(void) { return syscall(SYS_gettid) == getpid(); }

static void NoteRead(void) {
    g_lastRead = Now();
    ++g_reads;
}

/* The function of that name further down the library chain. */
#define REAL(fn)                 \
    static __typeof__(fn)* real; \
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, #fn)

uint64_t SDL_GetTicks64(void) {
    REAL(SDL_GetTicks64);
    const uint64_t v = real();
    NoteRead();
    return v;
}

uint64_t SDL_GetPerformanceCounter(void) {
    REAL(SDL_GetPerformanceCounter);
    const uint64_t v = real();
    NoteRead();
    return v;
}

int nanosleep(const struct timespec* req, struct timespec* rem) {
    REAL(nanosleep);
    if (OnGameThread()) g_slept = 1;
    return real(req, rem);
}

void SDL_Delay(uint32_t ms) {
    REAL(SDL_Delay);
    if (OnGameThread()) g_slept = 1;
    real(ms);
}

const unsigned char* SDL_GetKeyboardState(int* numkeys) {
    REAL(SDL_GetKeyboardState);
    if (g_reads > 0 && g_endCount < MAX_FRAMES) {
        g_ends[g_endCount].t = g_lastRead;
        g_ends[g_endCount].reads = g_reads;
        g_ends[g_endCount].slept = g_slept;
        ++g_endCount;
    }
    g_reads = 0;
    g_slept = 0;
    return real(numkeys);
}

void SDL_RenderPresent(void* renderer) {
    REAL(SDL_RenderPresent);
    real(renderer);
    long long late = 0;
    if (g_displayPeriod > 0) {
        const long long now = Now();
        if (g_displayStart == 0) g_displayStart = now;
        const long long next = g_displayStart + ((now - g_displayStart) / g_displayPeriod + 1) * g_displayPeriod;
        const struct timespec at = {next / 1000000000LL, next % 1000000000LL};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) == EINTR) {
        }
        /* The emulated display wakes the game as late as this machine wakes
         * any sleeper: that is part of its figure, and told apart. */
        late = Now() - next;
    }
    if (g_presentCount < MAX_FRAMES) {
        g_presents[g_presentCount].t = Now();
        g_presents[g_presentCount].late = late;
        ++g_presentCount;
    }
}

__attribute__((constructor)) static void ReadDisplay(void) {
    const char* hz = getenv("VX_DISPLAY_HZ");
    const double rate = hz ? atof(hz) : 0.0;
    if (rate > 0.0) g_displayPeriod = (long long)(1e9 / rate + 0.5);
}

__attribute__((destructor)) static void WriteTimes(void) {
    const char* path = getenv("VX_PRESENT_LOG");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    for (int i = 0; i < g_presentCount; ++i) fprintf(f, "%lld %lld\n", g_presents[i].t, g_presents[i].late);
    fclose(f);
    char ends[4096];
    snprintf(ends, sizeof ends, "%s.ends", path);
    f = fopen(ends, "w");
    if (!f) return;
    for (int i = 0; i < g_endCount; ++i) fprintf(f, "%lld %d %d\n", g_ends[i].t, g_ends[i].reads, g_ends[i].slept);
    fclose(f);
}
