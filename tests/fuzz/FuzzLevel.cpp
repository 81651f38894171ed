// The maze file, over fixed tile, pill, bonus and ghost-box images: the maze
// is drawn, every cell eaten and tested for walls (and cells off the grid),
// and the player and four ghosts run in it for a while, since a maze with
// holes in its outer ring lets them walk off the grid.
#include "FuzzCommon.h"
#include <memory>

#include "input/Input.h"
#include "input/Keys.h"
#include "input/Keyboard.h"
#include "world/Ghost.h"
#include "world/Level.h"
#include "world/Player.h"

namespace {

struct Fixtures {
    std::string tilesBmp = fuzz::Bmp(200, 20), tilesDat = fuzz::FrameDat(10, 20, 20);
    std::string pillBmp = fuzz::Bmp(80, 20), pillDat = fuzz::AnimDat(1, 4, 20, 20);
    std::string bonusBmp = fuzz::Bmp(80, 40), bonusDat = fuzz::AnimDat(2, 4, 20, 20);
    std::string boxBmp = fuzz::Bmp(120, 60), boxDat = fuzz::AnimDat(1, 2, 60, 60);
    std::string playerBmp = fuzz::Bmp(40, 100), playerDat = fuzz::AnimDat(PLAYER_ANIM_COUNT, 2, 20, 20);
    std::string ghostBmp = fuzz::Bmp(40, 180), ghostDat = fuzz::AnimDat(GHOST_ANIM_COUNT, 2, 20, 20);
    void Serve() const {
        fuzz::Serve("data\\tiles.bmp", tilesBmp);
        fuzz::Serve("data\\tiles.dat", tilesDat);
        fuzz::Serve("data\\pill.bmp", pillBmp);
        fuzz::Serve("data\\pill.dat", pillDat);
        fuzz::Serve("data\\super_pill.bmp", pillBmp);
        fuzz::Serve("data\\super_pill.dat", pillDat);
        fuzz::Serve("data\\bonus_pill.bmp", bonusBmp);
        fuzz::Serve("data\\bonus_pill.dat", bonusDat);
        fuzz::Serve("data\\ghostbox.bmp", boxBmp);
        fuzz::Serve("data\\ghostbox.dat", boxDat);
        fuzz::Serve("data\\player.bmp", playerBmp);
        fuzz::Serve("data\\player.dat", playerDat);
        fuzz::Serve("data\\ghost.bmp", ghostBmp);
        fuzz::Serve("data\\ghost.dat", ghostDat);
    }
};

struct World {
    CInput input;
    CKeyboard keyboard;
    CLevel level;
    CPlayer player;
    CGhost ghosts[4];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzScene& scene = fuzz::GetScene();
    static const Fixtures fixtures;
    static CInput* input = [] {
        static CInput in;
        in.Init();
        return &in;
    }();
    fixtures.Serve();
    File_SetMemoryFile("data\\level.dat", data, size);

    // A fresh world per input, as the game has one per run; its sprite
    // tables are too big for the stack.
    std::unique_ptr<World> world(new World);
    fuzz::RunGuarded([&] {
        World& w = *world;
        w.keyboard.Init(input);
        CLevel& level = w.level;
        const LevelFiles files = {"data\\tiles.bmp",      "data\\tiles.dat",      "data\\pill.bmp",
                                  "data\\pill.dat",       "data\\super_pill.bmp", "data\\super_pill.dat",
                                  "data\\bonus_pill.bmp", "data\\bonus_pill.dat", "data\\level.dat",
                                  "data\\ghostbox.bmp",   "data\\ghostbox.dat"};
        level.Load(&scene.timer, &scene.display, files);
        level.Draw();
        level.DrawFlashing();
        level.DrawBorder();
        for (int r = -1; r <= MAZE_ROWS; ++r)
            for (int c = -1; c <= MAZE_COLS; ++c) {
                const MAZECELL& cell = level.GetCell(c, r);
                const RECT body = {cell.pt.x + 1, cell.pt.y + 1, cell.pt.x + 19, cell.pt.y + 19};
                level.HitsWall(body);
            }
        w.player.Load(&scene.timer, &scene.display, &w.keyboard, &level, "data\\player.bmp", "data\\player.dat");
        w.player.NewGame();
        w.player.Reset();
        for (CGhost& g : w.ghosts) {
            g.Load(&scene.timer, &scene.display, &level, &w.player, "data\\ghost.bmp", "data\\ghost.dat");
            g.NewGame();
            g.Reset();
            g.SetReleaseTime(0);
        }
        level.ScheduleBonus(0);
        // Turn now and then (the input's last byte picks the turns), so the
        // player reaches more of the maze than a straight line.
        static const int turnKeys[] = {KeyScanCode(KEY_LEFT), KeyScanCode(KEY_UP), KeyScanCode(KEY_DOWN),
                                       KeyScanCode(KEY_RIGHT)};
        const unsigned seed = size ? data[size - 1] : 0;
        for (int frame = 0; frame < 240; ++frame) {
            if (frame % 40 == 0) {
                Headless_ReleaseAllKeys();
                Headless_SetKey(turnKeys[(seed + frame / 40) % 4], true);
            }
            w.keyboard.Update();
            w.player.Update(frame % LEVEL_PARAM_ROWS);
            for (CGhost& g : w.ghosts) g.Update(frame % LEVEL_PARAM_ROWS);
            level.UpdateBonus();
            if (frame % 80 == 0) {
                level.Draw();
                w.player.Draw();
                for (CGhost& g : w.ghosts) g.Draw();
            }
            scene.Tick();
        }
        level.ResetPills();
        for (int r = 0; r < MAZE_ROWS; ++r)
            for (int c = 0; c < MAZE_COLS; ++c) level.Eat(level.GetCell(c, r).rcPill);
    });
    Headless_ReleaseAllKeys();
    File_ClearMemoryFiles();
    return 0;
}
