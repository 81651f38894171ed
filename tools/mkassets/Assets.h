#pragma once
// Everything the generator makes, by file name, before it is written.
#include <string>
#include <vector>

#include "Canvas.h"
#include "Formats.h"

struct PreviewImage {
    std::string name;
    Canvas cv;
    std::vector<Frame> frames;  // outlined on the contact sheet
};

struct AssetSet {
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<PreviewImage> images;

    void AddFile(const std::string& name, const Bytes& b) { files.emplace_back(name, b); }
    void AddText(const std::string& name, const std::string& t) { files.emplace_back(name, Bytes(t.begin(), t.end())); }
    void AddImage(const std::string& name, const Canvas& cv, const std::vector<Frame>& frames = {});
    const Canvas* Image(const std::string& name) const;
};

void MakeArt(AssetSet& out);
void MakeMaze(AssetSet& out);
void MakeSounds(AssetSet& out);
void MakeHighScores(AssetSet& out);
// The maze as cell codes, [row][column], as level.dat holds it.
const std::vector<std::string>& MazeCodes();
// Draws the title and a play screen as the game would, for the preview.
Canvas MockScreen(const AssetSet& set, bool title);
// The main font's characters in glyph order (the last is the fallback box).
const std::string& FontChars();
