// Our maze: the left half and the centre column; the right half mirrors it.
// '#' wall, '.' pill, 'o' super pill, ' ' plain floor, 'G' ghost box.
// Corridors run on the odd rows and columns, so they are one cell wide.
#include <string>
#include <vector>

#include "Assets.h"

namespace {

const char* const kLeftHalf[23] = {
    "##############",
    "#o....#.......",
    "#.###.#.#####.",
    "#.###...#...#.",
    "#.#####.#.#.#.",
    "#.......#.#...",
    "#.###.#.#.#.##",
    "#.....#.#.....",
    "###.#.#.#.#.##",
    "#...#...#.#   ",
    "#.#.###.#.# GG",
    "#.#.....#.. GG",
    "#.###.#.#.# GG",
    "#...#.#...#   ",
    "#.#.#.#####.#.",
    "#.#...#.....#.",
    "#.###.#.###.#.",
    "#o....#.#.....",
    "#.#.###.#.###.",
    "#.#.....#.#.. ",
    "#.#.#####.#.##",
    "#.............",
    "##############",
};

char Code(char art) {
    switch (art) {
        case '#': return '1';
        case 'o': return '6';
        case 'G': return '7';
        case ' ': return '5';
        default: return '0';
    }
}

}  // namespace

const std::vector<std::string>& MazeCodes() {
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> rows;
        for (const char* half : kLeftHalf) {
            std::string art = half;
            for (int c = 12; c >= 0; --c) art += half[c];
            std::string row;
            for (char a : art) row += Code(a);
            rows.push_back(row);
        }
        return rows;
    }();
    return codes;
}

void MakeMaze(AssetSet& out) {
    std::string text;
    for (const std::string& row : MazeCodes()) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) text += '\t';
            text += row[c];
        }
        text += '\n';
    }
    out.AddText("level.dat", text);
}

void MakeHighScores(AssetSet& out) {
    out.AddText("hiscores.dat", "KESTREL\t25000\nMOSS\t20000\nJUNO\t15000\nPIP\t10000\nWREN\t5000\n");
}
