// vornix-demobot: a small player that plays the real game on the headless
// machine and writes what it pressed as a recording (the headless driver's
// script, with the version and seed header), the way `vornix --record`
// does. It makes the golden demos in tests/demos/ (see the README there).
//
//   vornix-demobot --plan short|level|name --seed N --out FILE
//
// run from a directory holding data/. Plans: "short" plays a few seconds,
// pauses and abandons; "level" clears level 1 having eaten a ghost and the
// bonus item, then abandons; "name" plays until its score is worth a place
// in the table, then runs into the ghosts until the game is over and types
// a name. Exit status 0 when the plan was carried out, 1 when not (try
// another seed), 2 for a bad command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/GameApp.h"
#include "driver/KeyNames.h"
#include "driver/Script.h"
#include "game/GameProbe.h"
#include "game/GameState.h"
#include "platform/Audio.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "world/Level.h"

namespace {
enum Plan { PLAN_SHORT, PLAN_LEVEL, PLAN_NAME };

constexpr int kMazeTop = 20;
constexpr int32_t kMaxPasses = 60000;
constexpr int kNameScore = 1500;

struct Bot {
    Plan plan = PLAN_SHORT;
    FILE* out = nullptr;
    bool held[256] = {};
    int32_t playPasses = 0;
    bool ateGhost = false;
    bool ateBonus = false;
    bool reckless = false;
    bool done = false;     // the plan was carried out
    int32_t step = 0;      // the scripted part after play
    int32_t stepPass = 0;  // when the step began
    int state = 0;
    int fewestPills = 1000;
};
Bot g_bot;

void Line(int32_t pass, const char* verb, const char* name) {
    std::fprintf(g_bot.out, "%d %s %s\n", static_cast<int>(pass), verb, name);
}

void Hold(int32_t pass, int sc, bool down) {
    if (g_bot.held[sc] == down) return;
    g_bot.held[sc] = down;
    Headless_SetKey(sc, down);
    Line(pass, down ? "down" : "up", KeyName_FromScanCode(sc));
}

// Holds exactly these of the arrow keys.
void Steer(int32_t pass, int sc) {
    for (int k : {SC_LEFT, SC_RIGHT, SC_UP, SC_DOWN}) Hold(pass, k, k == sc);
}

void OnSound(int index, SoundEvent event) {
    if (event != SND_EVENT_START) return;
    if (g_bot.state != STATE_PLAYING) return;
    if (index >= 5 && index <= 8) g_bot.ateGhost = true;
    if (index == 16) g_bot.ateBonus = true;
}

struct Cell {
    int col, row;
};

int CellOf(int v, int origin) { return (v - origin + CELL_SIZE / 2) / CELL_SIZE; }

bool Open(const CLevel& level, int col, int row) {
    if (col < 0 || col >= MAZE_COLS || row < 0 || row >= MAZE_ROWS) return false;
    const int x = MAZE_LEFT + col * CELL_SIZE, y = kMazeTop + row * CELL_SIZE;
    return !level.HitsWall(RECT{x + 1, y + 1, x + CELL_SIZE - 1, y + CELL_SIZE - 1});
}

// The arrow key of the first step of the shortest path from `from` to a
// cell `goal` accepts, through cells `blocked` does not forbid; 0 if none.
template <typename Goal, typename Blocked>
int FirstStep(const CLevel& level, Cell from, Goal goal, Blocked blocked, int* length) {
    static int first[MAZE_COLS][MAZE_ROWS];
    static int dist[MAZE_COLS][MAZE_ROWS];
    static Cell queue[MAZE_COLS * MAZE_ROWS];
    for (auto& col : dist)
        for (int& d : col) d = -1;
    const struct {
        int dc, dr, key;
    } kSteps[] = {{-1, 0, SC_LEFT}, {1, 0, SC_RIGHT}, {0, -1, SC_UP}, {0, 1, SC_DOWN}};
    size_t head = 0, tail = 0;
    dist[from.col][from.row] = 0;
    first[from.col][from.row] = 0;
    queue[tail++] = from;
    while (head < tail) {
        const Cell c = queue[head++];
        if (dist[c.col][c.row] > 0 && goal(c.col, c.row)) {
            if (length) *length = dist[c.col][c.row];
            return first[c.col][c.row];
        }
        for (const auto& s : kSteps) {
            const int nc = c.col + s.dc, nr = c.row + s.dr;
            if (!Open(level, nc, nr) || dist[nc][nr] >= 0 || blocked(nc, nr, dist[c.col][c.row] + 1)) continue;
            dist[nc][nr] = dist[c.col][c.row] + 1;
            first[nc][nr] = dist[c.col][c.row] == 0 ? s.key : first[c.col][c.row];
            queue[tail++] = Cell{nc, nr};
        }
    }
    return 0;
}

bool HoldsArrow() {
    return g_bot.held[SC_LEFT] || g_bot.held[SC_RIGHT] || g_bot.held[SC_UP] || g_bot.held[SC_DOWN];
}

void Play(int32_t pass, const PassProbe& probe, const CLevel& level) {
    // Decided on whole cells only: between two cells the nearer one changes
    // half-way, and a new decision there would turn the player back and forth.
    const bool aligned = (probe.player.x - MAZE_LEFT) % CELL_SIZE == 0 && (probe.player.y - kMazeTop) % CELL_SIZE == 0;
    const Cell me{CellOf(probe.player.x, MAZE_LEFT), CellOf(probe.player.y, kMazeTop)};
    Cell ghosts[4];
    bool danger[4], prey[4];
    for (int i = 0; i < 4; ++i) {
        const ActorProbe& g = probe.ghosts[i];
        ghosts[i] = Cell{CellOf(g.x, MAZE_LEFT), CellOf(g.y, kMazeTop)};
        danger[i] = !g.frightened;
        prey[i] = g.frightened && !g.flashing;
    }
    // Steps from the nearest dangerous ghost, through the maze.
    static int ghostDist[MAZE_COLS][MAZE_ROWS];
    {
        static Cell queue[MAZE_COLS * MAZE_ROWS];
        size_t head = 0, tail = 0;
        for (auto& col : ghostDist)
            for (int& d : col) d = 1000;
        for (int i = 0; i < 4; ++i) {
            const Cell g{std::min(std::max(ghosts[i].col, 0), MAZE_COLS - 1), std::min(std::max(ghosts[i].row, 0), MAZE_ROWS - 1)};
            if (!danger[i] || ghostDist[g.col][g.row] == 0) continue;
            ghostDist[g.col][g.row] = 0;
            queue[tail++] = g;
        }
        while (head < tail) {
            const Cell c = queue[head++];
            const int next[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& n : next) {
                const int nc = c.col + n[0], nr = c.row + n[1];
                if (nc < 0 || nc >= MAZE_COLS || nr < 0 || nr >= MAZE_ROWS) continue;
                if (ghostDist[nc][nr] <= ghostDist[c.col][c.row] + 1) continue;
                if (!Open(level, nc, nr) && !level.GetCell(nc, nr).bOpen) continue;
                ghostDist[nc][nr] = ghostDist[c.col][c.row] + 1;
                queue[tail++] = Cell{nc, nr};
            }
        }
    }
    auto near = [&](int col, int row, int reach) { return ghostDist[col][row] <= reach; };
    // The player cannot turn back between cells: it would stop there.
    if (!aligned && HoldsArrow()) return;
    // A cell is unsafe when the nearest ghost could be there before the
    // player, or soon after.
    auto safe = [&](int col, int row, int steps) { return ghostDist[col][row] <= steps + 2; };
    auto close = [&](int col, int row, int steps) { return ghostDist[col][row] * 4 <= (steps + 1) * 3; };
    constexpr int preyReach = 8;
    auto never = [](int, int, int) { return false; };
    int key = 0;
    int length = 0;
    if (g_bot.reckless) {
        key = FirstStep(
            level, me, [&](int col, int row) { return near(col, row, 0); }, never, &length);
    } else {
        // A frightened ghost close by, then the bonus item, then the nearest pill.
        key = FirstStep(
            level, me,
            [&](int col, int row) {
                for (int i = 0; i < 4; ++i)
                    if (prey[i] && ghosts[i].col == col && ghosts[i].row == row) return true;
                return false;
            },
            safe, &length);
        if (key && length > preyReach) key = 0;
        // The bonus sits where the ghosts leave their box: a closer shave.
        if (!key && probe.bonus == BONUS_SHOWN)
            key = FirstStep(
                level, me, [](int col, int row) { return col == 13 && row == 8; }, close, &length);
        auto pill = [&](int col, int row) { return level.GetCell(col, row).bPillPresent != 0; };
        // The super pills are kept for the end, where the last pills lie in
        // the ghosts' way.
        const bool keep = probe.pillsLeft > 40;
        auto kept = [&](int col, int row) {
            const MAZECELL& c = level.GetCell(col, row);
            return keep && c.bPillPresent && c.nTile == TILE_SUPER_PILL;
        };
        auto safeKeeping = [&](int col, int row, int steps) { return safe(col, row, steps) || kept(col, row); };
        if (!key) key = FirstStep(level, me, pill, safeKeeping, &length);
        if (!key) key = FirstStep(level, me, pill, safe, &length);
        if (!key) key = FirstStep(level, me, pill, close, &length);
        if (!key) {
            // Cornered: away from the nearest ghost.
            int best = -1;
            const struct {
                int dc, dr, key;
            } kSteps[] = {{-1, 0, SC_LEFT}, {1, 0, SC_RIGHT}, {0, -1, SC_UP}, {0, 1, SC_DOWN}};
            for (const auto& s : kSteps) {
                const int nc = me.col + s.dc, nr = me.row + s.dr;
                if (!Open(level, nc, nr)) continue;
                const int nearest = ghostDist[nc][nr];
                if (nearest > best) {
                    best = nearest;
                    key = s.key;
                }
            }
        }
    }
    if (key) Steer(pass, key);
}

// Presses a key for three passes from `at`; true once it is released.
bool Tap(int32_t pass, int32_t at, int sc) {
    if (pass == at) Hold(pass, sc, true);
    if (pass == at + 3) {
        Hold(pass, sc, false);
        return true;
    }
    return false;
}

void NextStep(int32_t pass) {
    ++g_bot.step;
    g_bot.stepPass = pass + 10;
}

// The end of a plan: pause, Y (abandon), and Escape on the title.
void Abandon(int32_t pass) {
    switch (g_bot.step) {
        case 0:
            Steer(pass, 0);
            g_bot.step = 1;
            g_bot.stepPass = pass + 5;
            break;
        case 1: if (Tap(pass, g_bot.stepPass, SC_ESCAPE)) NextStep(pass); break;
        case 2: if (Tap(pass, g_bot.stepPass, SC_Y)) NextStep(pass + 60); break;
        case 3:
            // The game ends on the press.
            if (pass == g_bot.stepPass) g_bot.step = 4;
            Tap(pass, g_bot.stepPass, SC_ESCAPE);
            break;
        default: break;
    }
}

void OnPassOpen(int32_t pass, void*) {
    CGame& game = theApp.GetGame();
    PassProbe probe;
    game.FillProbe(probe);
    g_bot.state = probe.state;
    if (pass == 20) Hold(pass, SC_RETURN, true);
    if (pass == 23) Hold(pass, SC_RETURN, false);
    if (pass <= 23) return;

    // Game over, the name typed, and the last key let go on the title.
    const bool typing = g_bot.step >= 1 && g_bot.step <= 7;
    if (g_bot.plan == PLAN_NAME && (probe.state == STATE_GAME_OVER || probe.state == STATE_NAME_ENTRY || typing)) {
        Steer(pass, 0);
        if (g_bot.step == 0) {
            g_bot.step = 1;
            g_bot.stepPass = pass + 120;
        }
        static const int kTyped[] = {SC_RETURN, SC_B, SC_O, SC_T, SC_SPACE, SC_7, SC_RETURN};
        const int i = g_bot.step - 1;
        if (Tap(pass, g_bot.stepPass, kTyped[i])) {
            ++g_bot.step;
            g_bot.stepPass = pass + (i == 0 ? 60 : 12);
            if (i == 6) {
                // The name is in; Escape on the title ends the game.
                g_bot.done = true;
                g_bot.step = 100;
                g_bot.stepPass = pass + 200;
            }
        }
        return;
    }
    if (g_bot.step >= 100) {
        if (pass == g_bot.stepPass) g_bot.step = 200;
        Tap(pass, g_bot.stepPass, SC_ESCAPE);
        return;
    }
    if (g_bot.step > 0) {
        Abandon(pass);
        return;
    }
    if (probe.state == STATE_GAME_OVER) {
        Headless_RequestClose();  // the plan needed the game to go on
        return;
    }
    if (probe.state != STATE_PLAYING) return;
    ++g_bot.playPasses;
    if (probe.level == 1) g_bot.fewestPills = std::min(g_bot.fewestPills, probe.pillsLeft);
    switch (g_bot.plan) {
        case PLAN_SHORT:
            if (g_bot.playPasses > 500) {
                g_bot.done = true;
                Abandon(pass);
                return;
            }
            break;
        case PLAN_LEVEL:
            if (probe.level >= 2 && g_bot.ateGhost && g_bot.ateBonus) {
                g_bot.done = true;
                Abandon(pass);
                return;
            }
            break;
        case PLAN_NAME:
            if (probe.score >= kNameScore) g_bot.reckless = true;
            break;
    }
    Play(pass, probe, game.GetPlay().GetLevelMaze());
}

void OnPassEnd(int32_t pass, void*) {
    if (pass >= kMaxPasses) {
        std::fprintf(stderr, "vornix-demobot: no end after %d passes\n", static_cast<int>(pass));
        Headless_RequestClose();
    }
}

int Usage(const char* why) {
    std::fprintf(stderr, "vornix-demobot: %s\nusage: vornix-demobot --plan short|level|name --seed N --out FILE\n", why);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    const char* plan = nullptr;
    const char* seed = nullptr;
    const char* out = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--plan") == 0) plan = argv[i + 1];
        else if (std::strcmp(argv[i], "--seed") == 0) seed = argv[i + 1];
        else if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        else return Usage("unknown option");
    }
    if (!plan || !seed || !out) return Usage("--plan, --seed and --out are needed");
    if (std::strcmp(plan, "short") == 0) g_bot.plan = PLAN_SHORT;
    else if (std::strcmp(plan, "level") == 0) g_bot.plan = PLAN_LEVEL;
    else if (std::strcmp(plan, "name") == 0) g_bot.plan = PLAN_NAME;
    else return Usage("unknown plan");
    char* end = nullptr;
    const unsigned long seedValue = std::strtoul(seed, &end, 10);
    if (*end || seedValue > 0xFFFFFFFFul) return Usage("the seed is a whole number from 0 to 4294967295");
    g_bot.out = std::fopen(out, "wb");
    if (!g_bot.out) return Usage("cannot write the recording");
    std::fprintf(g_bot.out,
                 "# A game of Vornix played by vornix-demobot --plan %s --seed %s, recorded as the\n"
                 "# game ran. Replay it with vornix-headless --script FILE.\n"
                 "0 version %s\n0 seed %lu\n",
                 plan, seed, SCRIPT_GAME_VERSION, seedValue);

    Headless_SetRandomSeed(static_cast<uint32_t>(seedValue));
    Snd_SetEventHook(OnSound);
    HeadlessPassHooks hooks;
    hooks.open = OnPassOpen;
    hooks.end = OnPassEnd;
    Headless_SetPassHooks(hooks);
    if (!Sys_Startup()) return 1;
    theApp.InitInstance();
    theApp.Run();
    Sys_Shutdown();
    const bool ended = g_bot.step == 4 || g_bot.step == 200;
    std::fclose(g_bot.out);
    std::fprintf(stderr, "vornix-demobot: %s (ghost eaten %d, bonus eaten %d, fewest pills on level 1 %d, plan %s)\n",
                 g_bot.done && ended ? "done" : "not done", g_bot.ateGhost, g_bot.ateBonus, g_bot.fewestPills, plan);
    return g_bot.done && ended ? 0 : 1;
}
