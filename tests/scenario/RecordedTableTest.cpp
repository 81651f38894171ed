// A recording carries the high-score table its game started with: replayed
// on a machine whose table differs, it takes the recorded course (here a
// name entry the machine's table would not give), and the machine's table
// is neither used nor written.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "scenario/Flow.h"

using namespace flow;

namespace {

// LowTable() as a recording's header writes it.
const char kLowTableHeader[] =
    "0 hiscore 1 50 \"AAA\"\n0 hiscore 2 40 \"BBB\"\n0 hiscore 3 20 \"CCC\"\n"
    "0 hiscore 4 10 \"DDD\"\n0 hiscore 5 5 \"EEE\"\n";

std::string Game() {
    const int t = kTypePass;
    return WalkLeftGame() + Tap(t, "Z") + Tap(t + 10, "O") + Tap(t + 20, "E") + Tap(t + 30, "RETURN");
}

std::string TraceText(const Scenario& s) {
    std::ifstream in(s.Dir() + "/trace.jsonl", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(RecordedTable, ARecordingReplaysAgainstItsOwnTableNotTheMachines) {
    REQUIRE_DATA();
    const std::string passes = Passes(kTypePass + 60);

    // The game as it was played, on the table it had.
    Scenario played;
    played.WriteData("hiscores.dat", LowTable());
    const RunResult original = played.Run(Game(), passes);
    ASSERT_EQ(original.exitCode, 0) << original.err;
    ASSERT_GT(FirstPass(original, STATE_NAME_ENTRY), 0) << "the short game beats the low table";

    // Its recording, with the table in the header, on a machine where
    // every row beats the short game.
    Scenario elsewhere;
    elsewhere.WriteData("hiscores.dat", HighTable());
    const RunResult replayed = elsewhere.Run(kLowTableHeader + Game(), passes);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(TraceText(elsewhere), TraceText(played)) << "the same trace, byte for byte";
    EXPECT_EQ(elsewhere.ReadData("hiscores.dat"), HighTable()) << "the machine's table is left as it was";

    // Without the table lines the machine's table decides: no name entry.
    Scenario before;
    before.WriteData("hiscores.dat", HighTable());
    const RunResult plain = before.Run(Game(), passes);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(FirstPass(plain, STATE_NAME_ENTRY), -1);
    EXPECT_NE(TraceText(before), TraceText(played));
    EXPECT_EQ(before.ReadData("hiscores.dat"), HighTable()) << "and, with no row added, left as it was";
}
