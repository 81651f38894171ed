// The options screen: opened with F1 from the title and the pause dialog,
// its volumes heard in the mix, the player's keys taken by "press the new
// key", swapped rather than lost, and kept in a settings file.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "scenario/Flow.h"

using namespace flow;

namespace {
// Rows of the screen, top to bottom.
constexpr int kMusicRow = 0, kLeftRow = 4, kUpRow = 5;

// A script built pass by pass: each tap takes two passes.
struct Script {
    std::string text;
    int pass = 5;
    Script& Tap(const char* key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            text += flow::Tap(pass, key);
            pass += 2;
        }
        return *this;
    }
    Script& Wait(int passes) {
        pass += passes;
        return *this;
    }
    // From the options' first row, the key of column 0 of `row` set to `key`.
    Script& Bind(int row, const char* key) { return Tap("DOWN", row).Tap("RETURN").Tap(key).Tap("UP", row); }
    // Start a game from the title; play begins 152 passes later.
    int StartGame() {
        Tap("RETURN");
        const int play = pass - 2 + 152;
        pass = play;
        return play;
    }
};

int PlayerXAfterHolding(const Scenario& s, const std::string& prefix, int play, const char* key, RunResult* out) {
    const std::string script = prefix + Down(play + 4, key);
    *out = s.Run(script, Passes(play + 40) + " --settings settings.cfg");
    if (static_cast<int>(out->trace.size()) < play + 40) return -1;
    return At(*out, play + 40).player[0];
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mean absolute sample of [from, to) seconds of a WAV file the driver wrote.
double Loudness(const std::string& path, double from, double to) {
    const std::string wav = ReadText(path);
    constexpr size_t kHeader = 44;
    const size_t first = kHeader + 2 * static_cast<size_t>(from * 22050);
    const size_t last = kHeader + 2 * static_cast<size_t>(to * 22050);
    if (wav.size() < last) return -1;
    double sum = 0;
    for (size_t at = first; at < last; at += 2) {
        const int16_t v = static_cast<int16_t>(uint8_t(wav[at]) | (uint8_t(wav[at + 1]) << 8));
        sum += v < 0 ? -v : v;
    }
    return sum / double((last - first) / 2);
}
}  // namespace

TEST(Options, F1OpensThemFromTheTitleAndThePauseDialogAndEscapeGoesBack) {
    REQUIRE_DATA();
    struct Case {
        const char* opener;
        std::string before;
        int openPass;
        int returnState;
    };
    const Case cases[] = {
        {"title", "", 5, STATE_TITLE_POINTS},
        {"pause", StartGame() + Tap(170, "P"), 180, STATE_PAUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        Scenario s;
        const std::string script = c.before + Snap(c.openPass - 1, "before") + Tap(c.openPass, "F1") +
                                   Snap(c.openPass + 3, "options") + Tap(c.openPass + 10, "ESCAPE");
        const RunResult r = s.Run(script, Passes(c.openPass + 20));
        ASSERT_EQ(r.trace.size(), size_t(c.openPass + 20)) << r.err;
        EXPECT_EQ(At(r, c.openPass - 1).state, c.returnState);
        EXPECT_EQ(At(r, c.openPass).state, STATE_OPTIONS);
        EXPECT_EQ(Span(r, c.openPass), 10);
        EXPECT_EQ(At(r, c.openPass + 10).state, c.returnState) << "Escape leaves to the screen that opened them";
        // The game is not given up on the way back: the dialog waits for a new key.
        EXPECT_EQ(At(r, c.openPass + 19).state, c.returnState);
        const Shot before = ReadShot(s.ShotPath("before"));
        const Shot options = ReadShot(s.ShotPath("options"));
        ASSERT_TRUE(before.ok && options.ok);
        EXPECT_GT(DiffCount(before, options, 70, 40, 570, 380), 5000) << "the options screen is not drawn";
    }
}

TEST(Options, TheMusicVolumeSetsTheMixersGainForTheMusic) {
    REQUIRE_DATA();
    // Twenty steps of 5 take the music from 100 to 0; then 2 s are mixed.
    Script down;
    down.Tap("F1").Tap("LEFT", 20);
    const int quiet = down.pass + 10;
    for (const bool lowered : {false, true}) {
        SCOPED_TRACE(lowered ? "lowered" : "as it was");
        Scenario s;
        const std::string script = lowered ? down.text : Tap(5, "F1");
        const RunResult r = s.Run(script, Passes(quiet + 140) + " --audio out.wav");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // A pass is 15 ms of the virtual clock (and a little more).
        const double loud = Loudness(s.Dir() + "/out.wav", quiet * 0.0155, quiet * 0.0155 + 1.0);
        ASSERT_GE(loud, 0);
        if (lowered)
            EXPECT_EQ(loud, 0.0) << "the music still sounds at volume 0";
        else
            EXPECT_GT(loud, 100.0);
    }
    (void)kMusicRow;
}

TEST(Options, ANewLeftKeySteersAndTheOldOneNoLonger) {
    REQUIRE_DATA();
    Script opt;
    opt.Tap("F1").Bind(kLeftRow, "A").Tap("ESCAPE");
    const int play = opt.StartGame();
    struct Case {
        const char* key;
        bool bound;
        bool moves;
    };
    for (const Case& c : {Case{"LEFT", false, true}, Case{"A", false, true}, Case{"A", true, true},
                          Case{"LEFT", true, false}}) {
        SCOPED_TRACE(std::string(c.key) + (c.bound ? " after binding A" : " with the defaults"));
        Scenario s;
        RunResult r;
        Script plain;
        const int plainPlay = plain.StartGame();
        const int x = c.bound ? PlayerXAfterHolding(s, opt.text, play, c.key, &r)
                              : PlayerXAfterHolding(s, plain.text, plainPlay, c.key, &r);
        ASSERT_GE(x, 0) << r.err;
        if (c.moves)
            EXPECT_LT(x, 310) << "the player did not go left";
        else
            EXPECT_EQ(x, 310) << "the old key still steers";
    }
}

TEST(Options, ANewControllerButtonIsTakenByPressingIt) {
    REQUIRE_DATA();
    Scenario s;
    // Left's button column; the controller's A, as a waiting screen reads it
    // (and a recording holds it): A was Start's, so Start takes the d-pad's left.
    Script opt;
    opt.Tap("F1").Tap("DOWN", kLeftRow).Tap("RIGHT", 2).Tap("RETURN").Tap("F2").Tap("ESCAPE");
    const RunResult r = s.Run(opt.text, Passes(opt.pass + 5) + " --settings settings.cfg");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string saved = ReadText(s.Dir() + "/settings.cfg");
    EXPECT_NE(saved.find("pad_left = A\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("pad_start = DPAD_LEFT\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("keys_left = LEFT NONE\n"), std::string::npos) << "the keys stay: " << saved;
}

// A controller's A chooses the slot while it reads as Return, and from the
// next pass, held on, as its own button: held, it is not the new button.
TEST(Options, TheButtonThatChoseASlotCountsOnlyOncePressedAgain) {
    REQUIRE_DATA();
    const struct {
        const char* then;  // pressed after A is let go
        const char* taken;
    } cases[] = {{"F3", "B"}, {"F2", "A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.then);
        Scenario s;
        Script opt;
        opt.Tap("F1").Tap("DOWN", kLeftRow).Tap("RIGHT", 2);
        const int chose = opt.pass;
        opt.text += Down(chose, "RETURN") + Up(chose + 1, "RETURN") + Down(chose + 1, "F2") + Up(chose + 8, "F2");
        opt.pass = chose + 10;
        opt.Tap(c.then).Tap("ESCAPE");
        const RunResult r = s.Run(opt.text, Passes(opt.pass + 5) + " --settings settings.cfg");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string saved = ReadText(s.Dir() + "/settings.cfg");
        EXPECT_NE(saved.find(std::string("pad_left = ") + c.taken + "\n"), std::string::npos) << saved;
    }
}

TEST(Options, ARecordingPlaysWithItsOwnKeysWhateverTheMachinesAre) {
    REQUIRE_DATA();
    Scenario s;
    // This machine steers left with Q; the recording was played with A.
    {
        std::ofstream cfg(s.Dir() + "/settings.cfg");
        cfg << "keys_left = Q NONE\n";
    }
    Script plain;
    const int play = plain.StartGame();
    for (const char* key : {"A", "Q"}) {
        SCOPED_TRACE(key);
        const std::string script = "0 keys left A NONE\n" + plain.text + Down(play + 4, key);
        const RunResult r = s.Run(script, Passes(play + 40) + " --settings settings.cfg");
        ASSERT_EQ(r.trace.size(), size_t(play + 40)) << r.err;
        if (std::string(key) == "A")
            EXPECT_LT(At(r, play + 40).player[0], 310) << "the recording's key does not steer";
        else
            EXPECT_EQ(At(r, play + 40).player[0], 310) << "the machine's key steers a recording";
    }
}

TEST(Options, AKeyUsedElsewhereIsSwappedAndTheFileKeepsItForTheNextRun) {
    REQUIRE_DATA();
    Scenario s;
    // Left's key becomes UP, which was Up's: Up takes LEFT.
    Script opt;
    opt.Tap("F1").Bind(kLeftRow, "UP").Tap("ESCAPE");
    const RunResult first = s.Run(opt.text, Passes(opt.pass + 5) + " --settings settings.cfg");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string saved = ReadText(s.Dir() + "/settings.cfg");
    EXPECT_NE(saved.find("keys_left = UP NONE\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("keys_up = LEFT NONE\n"), std::string::npos) << saved;

    // A second run with the same file and no options: UP steers left.
    Script plain;
    const int play = plain.StartGame();
    RunResult r;
    const int x = PlayerXAfterHolding(s, plain.text, play, "UP", &r);
    ASSERT_GE(x, 0) << r.err;
    EXPECT_LT(x, 310) << "the swapped key does not steer left after a restart";
    (void)kUpRow;
}
