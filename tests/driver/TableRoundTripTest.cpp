// A recording's high-score table: what the game read from its table file,
// written as header lines, read back by the script reader and written out
// as a table file again, is what the game reads the second time. Through
// the real score board, for the odd lines a table file can hold.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/Script.h"
#include "score/ScoreTestSupport.h"

namespace {
struct Row {
    std::string name;
    int32_t score;
    bool operator==(const Row& o) const { return name == o.name && score == o.score; }
};
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << "{\"" << r.name << "\", " << r.score << "}"; }

class TableRoundTripTest : public ScoreBoardTest {
protected:
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (int i = 0; i < HISCORE_COUNT; ++i) rows.push_back({board.GetEntry(i).strName, board.GetEntry(i).nScore});
        return rows;
    }

    // Loads `file`, records the rows as the recorder does, replays them as
    // the driver does; the rows of both loads.
    void Check(const std::string& file) {
        LoadFromText(file);
        const std::vector<Row> first = Rows();
        std::string header;
        for (int i = 0; i < HISCORE_COUNT; ++i) header += Script_TableLine(i + 1, first[i].name, first[i].score);
        std::vector<ScriptEvent> events;
        ScriptHeader h;
        char error[256];
        ASSERT_TRUE(Script_Parse(header.data(), header.size(), &events, error, sizeof error, &h))
            << error << "\n" << header;
        LoadFromText(Script_TableFile(h));
        EXPECT_EQ(Rows(), first) << "table file: " << file;
    }
};

TEST_F(TableRoundTripTest, EveryTableTheGameReadsIsReadTheSameFromARecording) {
    const std::string name98(98, 'N');
    for (const std::string& file : {
             std::string("KESTREL\t25000\nMOSS\t20000\nJUNO\t15000\nPIP\t10000\nWREN\t5000\n"),
             std::string("BOT 7 \t20\r\n \"Q\" \\x41\\ #\t7\n\t\n42\n\xc3\xa9\x7f\x01\r\t 12abc\n"),
             std::string("SHORT\t1\n"),  // rows the file lacks are empty
             name98 + "\t\n" + name98 + "\t9\n" + name98 + "\t123456789\n" + std::string(150, '7') + "\n" +
                 std::string(97, 'M') + "\t+5\n",  // lines the game cut short
             std::string("A\t-3\nB\t99999999999\nC\t0000012\nD\t 4\nE\r\r\t5\r\n"),
         })
        Check(file);

    // And many made of any bytes a line can hold, lines of any length.
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 16; };
    const char kPick[] = "AZ 09\t\t\t\"\\#-+\r\x01\x7f\x80\xff";
    for (int n = 0; n < 300; ++n) {
        std::string file;
        for (int line = 0; line < 6; ++line) {
            const size_t length = next() % 130;
            for (size_t i = 0; i < length; ++i)
                file += (next() % 3) ? static_cast<char>('0' + next() % 10) : kPick[next() % (sizeof kPick - 1)];
            file += '\n';
        }
        Check(file);
        if (HasFailure()) break;
    }
}
}  // namespace
