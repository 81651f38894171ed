// What the headless driver is handed as its script, and where its shots go:
// anything but a regular file is refused at once with what it is (a FIFO is
// never waited on), and shot lines write files only into --shots.
#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/GameRun.h"

namespace {
using files::RunDir;

TEST(ScriptFile, AnythingButARegularFileIsRefusedAtOnceWithWhatItIs) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    RunDir dir;
    const std::string fifo = dir.Outside("fifo.rec");
    const std::string loop = dir.Outside("loop.rec");
    const std::string huge = dir.Outside("huge.rec");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0666));
    ASSERT_EQ(0, symlink("loop.rec", loop.c_str()));
    const int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ftruncate(fd, (64 << 20) + 1));  // sparse: one byte over the limit
    close(fd);
    if (files::RunsAsOtherUser()) chmod(dir.Outside().c_str(), 0777);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {fifo, "it is a FIFO"},
        {dir.Data(), "it is a directory"},
        {"/dev/zero", "it is a device"},
        {loop, "Too many levels of symbolic links"},
        {huge, "it is larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        files::RunOptions options;
        options.args = "--script " + c.path;
        options.timeoutSeconds = 5;
        const files::RunOutcome run = dir.Run(options);
        ASSERT_FALSE(run.timedOut) << "the driver waited on it";
        EXPECT_EQ(2, run.status) << run.err;
        const std::string said = "cannot read the script " + c.path + " (" + c.reason + ")";
        EXPECT_NE(std::string::npos, run.err.find(said)) << run.err;
    }
}

TEST(ScriptFile, ShotLinesWriteNothingWithoutShotsDirectory) {
    if (!files::HaveGame()) GTEST_SKIP() << "vornix-headless or the generated data missing";
    RunDir dir;
    files::WriteAll(dir.Path() + "/shots.rec", "1 shot a\n2 shot b\n3 shot c\n");
    const files::Tree before = files::Snapshot(dir.Path());
    files::RunOptions options;
    options.args = "--script " + dir.Path() + "/shots.rec";
    const files::RunOutcome run = dir.Run(options);
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("shot lines write nothing without --shots")) << run.err;
    EXPECT_EQ("", files::TreeDiff(before, files::Snapshot(dir.Path())));

    // With --shots they go there and nowhere else.
    options.args += " --shots " + dir.Outside("shots");
    const files::RunOutcome shot = dir.Run(options);
    EXPECT_EQ(0, shot.status) << shot.err;
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(0, access((dir.Outside("shots") + "/" + name + ".png").c_str(), F_OK)) << name;
    EXPECT_NE(std::string::npos, files::TreeDiff(before, files::Snapshot(dir.Path())).find("outside/shots"));
}

}  // namespace
