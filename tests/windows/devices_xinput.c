/* A stand-in for the system's XInput, for the controller test under Wine:
 * slot 0 plays a timeline of controller states, one state per poll of the
 * game, so the game sees the same controller whatever the machine's speed.
 * The other slots are empty.
 *
 * VX_PAD_TIMELINE names the timeline, one state a line:
 *     POLL WORD...
 * the state holds from the game's POLLth look at slot 0 (counted from 0)
 * until the next line's. WORD is "unplugged", "-" (plugged in, nothing
 * held), a button (A B X Y BACK START LS RS LB RB UP DOWN LEFT RIGHT) or a
 * stick position (lx=N, ly=N). '#' starts a comment.
 * VX_PAD_LOG names a file that gets "POLL LINE" each time a new line of the
 * timeline takes effect, and "error ..." for a line it cannot read. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <xinput.h>

enum { kMaxSteps = 256 };

typedef struct {
    unsigned long poll;
    int plugged;
    XINPUT_GAMEPAD pad;
    int line;
} Step;

static Step g_steps[kMaxSteps];
static int g_count = -1; /* not read yet */
static int g_current = -1;
static unsigned long g_polls = 0;
static DWORD g_packet = 0;

static void Note(const char* what, unsigned long a, unsigned long b) {
    const char* path = getenv("VX_PAD_LOG");
    FILE* f = path ? fopen(path, "a") : NULL;
    if (!f) return;
    fprintf(f, "%s%lu %lu\n", what, a, b);
    fclose(f);
}

static const struct {
    const char* name;
    WORD bit;
} kButtons[] = {
    {"A", XINPUT_GAMEPAD_A},
    {"B", XINPUT_GAMEPAD_B},
    {"X", XINPUT_GAMEPAD_X},
    {"Y", XINPUT_GAMEPAD_Y},
    {"BACK", XINPUT_GAMEPAD_BACK},
    {"START", XINPUT_GAMEPAD_START},
    {"LS", XINPUT_GAMEPAD_LEFT_THUMB},
    {"RS", XINPUT_GAMEPAD_RIGHT_THUMB},
    {"LB", XINPUT_GAMEPAD_LEFT_SHOULDER},
    {"RB", XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {"UP", XINPUT_GAMEPAD_DPAD_UP},
    {"DOWN", XINPUT_GAMEPAD_DPAD_DOWN},
    {"LEFT", XINPUT_GAMEPAD_DPAD_LEFT},
    {"RIGHT", XINPUT_GAMEPAD_DPAD_RIGHT},
};

static int ReadWord(const char* word, Step* step) {
    long v;
    char* end;
    size_t i;
    if (strcmp(word, "unplugged") == 0) {
        step->plugged = 0;
        return 1;
    }
    if (strcmp(word, "-") == 0) return 1;
    if (strncmp(word, "lx=", 3) == 0 || strncmp(word, "ly=", 3) == 0) {
        v = strtol(word + 3, &end, 10);
        if (*end || end == word + 3 || v < -32768 || v > 32767) return 0;
        if (word[1] == 'x')
            step->pad.sThumbLX = (SHORT)v;
        else
            step->pad.sThumbLY = (SHORT)v;
        return 1;
    }
    for (i = 0; i < sizeof kButtons / sizeof kButtons[0]; ++i)
        if (strcmp(word, kButtons[i].name) == 0) {
            step->pad.wButtons |= kButtons[i].bit;
            return 1;
        }
    return 0;
}

static void ReadTimeline(void) {
    const char* path = getenv("VX_PAD_TIMELINE");
    FILE* f = path ? fopen(path, "r") : NULL;
    char text[512];
    int line = 0;
    g_count = 0;
    if (!f) {
        Note("error: no timeline (VX_PAD_TIMELINE) ", 0, 0);
        return;
    }
    while (fgets(text, sizeof text, f)) {
        Step step;
        char* word;
        char* hash = strchr(text, '#');
        ++line;
        if (hash) *hash = 0;
        word = strtok(text, " \t\r\n");
        if (!word) continue;
        memset(&step, 0, sizeof step);
        step.plugged = 1;
        step.line = line;
        step.poll = strtoul(word, &word, 10);
        if (*word || g_count == kMaxSteps || (g_count && step.poll < g_steps[g_count - 1].poll)) {
            Note("error: the timeline's line, poll ", (unsigned long)line, step.poll);
            continue;
        }
        while ((word = strtok(NULL, " \t\r\n")) != NULL)
            if (!ReadWord(word, &step)) Note("error: a word of the timeline's line, poll ", (unsigned long)line, step.poll);
        g_steps[g_count++] = step;
    }
    fclose(f);
}

__declspec(dllexport) DWORD WINAPI XInputGetState(DWORD slot, XINPUT_STATE* state) {
    int i;
    if (g_count < 0) ReadTimeline();
    if (!state) return ERROR_BAD_ARGUMENTS;
    if (slot != 0) return ERROR_DEVICE_NOT_CONNECTED;
    i = g_current;
    while (i + 1 < g_count && g_steps[i + 1].poll <= g_polls) ++i;
    if (i != g_current) {
        g_current = i;
        ++g_packet;
        Note("", g_polls, (unsigned long)g_steps[i].line);
    }
    ++g_polls;
    if (i < 0 || !g_steps[i].plugged) return ERROR_DEVICE_NOT_CONNECTED;
    state->dwPacketNumber = g_packet;
    state->Gamepad = g_steps[i].pad;
    return ERROR_SUCCESS;
}
