#pragma once
// The direction codes of moving sprites; DIR_NONE stands still.
enum Direction { DIR_NONE = 0, DIR_LEFT = 1, DIR_UP = 2, DIR_DOWN = 3, DIR_RIGHT = 4 };

// dir when it is a direction code, else DIR_NONE.
inline int ValidDirection(int dir) { return dir >= DIR_NONE && dir <= DIR_RIGHT ? dir : DIR_NONE; }
