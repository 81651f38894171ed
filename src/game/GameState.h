#pragma once
// The values of CGame::m_nState.
enum GameState {
    STATE_TITLE_CREDITS = 0,
    STATE_TITLE_POINTS = 1,
    STATE_TITLE_HISCORES = 2,
    STATE_NEW_GAME = 3,
    STATE_LEVEL_START = 4,
    STATE_GET_READY = 5,
    STATE_PLAYING = 6,
    STATE_LEVEL_CLEAR = 7,
    STATE_PLAYER_DYING = 8,
    STATE_RESPAWN = 9,
    STATE_RESUME = 10,
    STATE_GAME_OVER = 11,
    STATE_NAME_ENTRY = 12,
    STATE_PAUSE_ENTER = 13,
    STATE_PAUSED = 14,
    STATE_OPTIONS = 15,  // the options screen, over the title or the pause dialog
    STATE_QUIT = 99
};

// How long a title page shows, and the game-over screen.
constexpr int PAGE_FRAMES = 400;
// How long the first start's hint shows on the title.
constexpr int HINT_FRAMES = 400;
// How many passes the screenshot's notice shows (the clock may be paused).
constexpr int NOTICE_PASSES = 120;
