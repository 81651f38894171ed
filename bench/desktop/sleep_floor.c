/* The frame clock without the game: how evenly this machine can end 15 ms
 * frames by sleeping, the floor under the game's own frame period. Like the
 * desktop game, each frame starts at the whole millisecond its previous one
 * ended in and sleeps (one absolute sleep) to 15 ms after that start.
 *
 *     sleep_floor SECONDS
 *
 * prints the period's median, 1st and 99th percentile, the longest, and the
 * share of periods longer than 15.5 ms, as one line of "key value" pairs. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static int Compare(const void* a, const void* b) {
    const long long x = *(const long long*)a, y = *(const long long*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    const int n = (int)(seconds * 1000 / 15);
    if (n < 100) {
        fprintf(stderr, "usage: sleep_floor SECONDS (at least 2)\n");
        return 2;
    }
    long long* periods = malloc(sizeof *periods * n);
    if (!periods) return 1;
    const long long origin = Now();
    long long end = origin;
    for (int i = 0; i < n; ++i) {
        const long long start = origin + (end - origin) / 1000000 * 1000000;
        const long long due = start + 15000000;
        const struct timespec at = {due / 1000000000LL, due % 1000000000LL};
        long long now;
        while ((now = Now()) < due) clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL);
        periods[i] = now - end;
        end = now;
    }
    qsort(periods, n, sizeof *periods, Compare);
    int over = 0;
    for (int i = 0; i < n; ++i) over += periods[i] > 15500000;
    printf("median %.3f p1 %.3f p99 %.3f max %.3f over %.3f\n", periods[n / 2] / 1e6, periods[n / 100] / 1e6,
           periods[n * 99 / 100] / 1e6, periods[n - 1] / 1e6, over * 100.0 / n);
    free(periods);
    return 0;
}
