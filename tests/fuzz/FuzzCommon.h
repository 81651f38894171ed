#pragma once
// Shared rig of the fuzz targets: the headless platform with a display and a
// frame clock, FatalError turned into an exception (a refused file is a
// normal result, not a finding), and small well-formed fixtures for the files
// a target does not fuzz, served from memory under their game paths.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/FrameTimer.h"
#include "gfx/Display.h"
#include "platform/File.h"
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
struct Rig {
    CDisplay display;
    CFrameTimer timer;
    Rig() {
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

inline Rig& GetRig() {
    static Rig rig;
    return rig;
}

// Serves bytes under a game path until ClearFiles (the bytes must live as
// long).
inline void Serve(const char* path, const void* data, size_t size) { File_SetMemoryFile(path, data, size); }
inline void Serve(const char* path, const std::string& bytes) { Serve(path, bytes.data(), bytes.size()); }
inline void ClearFiles() { File_ClearMemoryFiles(); }

inline void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A well-formed 8-bit bottom-up BMP, width x height, pixel (x, y) coloured
// 1 + (x / 10 + y / 10) % 250 so frames of 10 pixels differ.
inline std::string Bmp(int width, int height) {
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    const uint32_t pixels = stride * static_cast<uint32_t>(height);
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::string s = "BM";
    Put32(s, offset + pixels);
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(width));
    Put32(s, static_cast<uint32_t>(height));
    Put16(s, 1);
    Put16(s, 8);
    Put32(s, 0);
    Put32(s, pixels);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 256);
    Put32(s, 0);
    for (uint32_t i = 0; i < 256; ++i) Put32(s, i * 0x010101u);
    for (int row = height - 1; row >= 0; --row)
        for (uint32_t x = 0; x < stride; ++x)
            s += static_cast<char>(x < static_cast<uint32_t>(width) ? 1 + (x / 10 + row / 10) % 250 : 0);
    return s;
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
