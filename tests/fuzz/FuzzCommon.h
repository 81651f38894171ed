#pragma once
// Shared scene of the fuzz targets: the headless platform with a display and a
// frame clock, FatalError turned into an exception (a refused file is a
// normal result, not a finding), and small well-formed fixtures for the files
// a target does not fuzz, served from memory under their game paths.
#include "support/TestBmp.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/FrameTimer.h"
#include "gfx/Display.h"
#include "platform/File.h"
#include "platform/FileTestHooks.h"
#include "platform/Platform.h"
#include "platform/Types.h"
#include "platform/headless/Headless.h"

namespace fuzz {

// Thrown by the fatal hook; carries nothing, the message is not checked.
struct Refused {};

[[noreturn]] inline void ThrowRefused(const char* /*message*/) { throw Refused{}; }

// Runs f; a FatalError inside it ends it quietly.
template <class F>
bool RunGuarded(F f) {
    try {
        f();
        return true;
    } catch (const Refused&) {
        return false;
    }
}

// What every target needs once per process.
struct FuzzScene {
    CDisplay display;
    CFrameTimer timer;
    FuzzScene() {
        Headless_Reset();
        Sys_SetFatalHook(ThrowRefused);
        display.Init();
    }
    // One frame on the clock, so animations advance.
    void Tick() {
        timer.BeginFrame();
        timer.EndFrame();
    }
};

inline FuzzScene& GetScene() {
    static FuzzScene scene;
    return scene;
}

// Serves a string's bytes under a game path until File_ClearMemoryFiles (the
// string must live as long).
inline void Serve(const char* path, const std::string& bytes) { File_SetMemoryFile(path, bytes.data(), bytes.size()); }

// A well-formed 8-bit BMP, width x height, pixel (x, y) coloured
// 1 + (x / 10 + y / 10) % 250 so frames of 10 pixels differ.
inline std::string Bmp(int width, int height) {
    return MakeBmp8(width, height, [](int x, int y) { return static_cast<uint8_t>(1 + (x / 10 + y / 10) % 250); });
}

// A frame descriptor of `frames` side-by-side frames of w x h.
inline std::string FrameDat(int frames, int w, int h) {
    std::string s = "Frames=" + std::to_string(frames) + "\nX\tY\tWidth\tHeight\n";
    for (int i = 0; i < frames; ++i)
        s += std::to_string(i * w) + "\t0\t" + std::to_string(w) + "\t" + std::to_string(h) + "\n";
    return s;
}

// An animation descriptor: `anims` animations of `frames` frames of w x h,
// animation a in row a of the image.
inline std::string AnimDat(int anims, int frames, int w, int h) {
    std::string s = "Animations=" + std::to_string(anims) + "\n";
    for (int a = 0; a < anims; ++a) {
        s += "\n[Animation " + std::to_string(a) + "]\nLoop=1\nFrames=" + std::to_string(frames) +
             "\nX\tY\tWidth\tHeight\tDelay\n";
        for (int i = 0; i < frames; ++i)
            s += std::to_string(i * w) + "\t" + std::to_string(a * h) + "\t" + std::to_string(w) + "\t" +
                 std::to_string(h) + "\t3\n";
    }
    return s;
}

constexpr RECT kScreen = {0, 0, 640, 480};

// Positions that draw fully inside, across each edge, and fully outside.
constexpr POINT kDrawAt[] = {{0, 0}, {300, 200}, {-15, -15}, {630, 470}, {-5000, 100}, {100, 9000}};

}  // namespace fuzz
