#pragma once
// The main window of a machine without a window system (headless, the
// page): it exists once created, and a close request is recorded at once as
// a quit request and handled as the one pending message of the next pump.
struct PWindowLatch {
    bool created = false;
    bool quit = false;
    bool closePending = false;
};

inline void Latch_RequestClose(PWindowLatch& w) {
    w.quit = true;
    w.closePending = true;
}

// Sys_PeekAndDispatch: true when it handled the pending close.
inline bool Latch_Dispatch(PWindowLatch& w) {
    if (!w.closePending) return false;
    w.closePending = false;
    w.quit = true;
    return true;
}
