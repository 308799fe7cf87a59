// Script lines: bad lines, line-by-line standard input, touch coordinates, drags, and
// the executable itself.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <streambuf>

#include "DriverTestSupport.h"
#include "FrameShapes.h"

namespace tw::test {
namespace {

// A script line that must be refused, paired with a fragment of the message it should give. The
// fragment is looked up with find, so the rest of the wording can change without breaking the
// case.
struct BadLineCase {
    const char* line;
    const char* reason;  // part of the message
};

// Plays every case as the fifth line of its own script, so one run meets one bad line. The
// expected number 5 shows that comments and blank lines count towards line numbers even though
// they do nothing.
TEST_F(DriverTest, BadLineStopsTheRunWithItsNumber) {
    const BadLineCase cases[] = {
        {"jump 1", "unknown command"},
        {"wait", "expected 'wait"},
        {"wait soon", "must be a number"},
        {"wait -1", "negative"},
        {"frames 2.5", "must be an integer"},
        {"frames -3", "negative"},
        {"touch began 0 10", "expected 'touch"},
        {"touch sideways 0 10 20", "unknown touch phase"},
        {"touch began x 10 20", "touch id"},
        {"touch moved 0 10 20 1 30", "expected 'touch"},
        {"tap 10", "expected 'tap"},
        {"tap 10 nan", "must be a number"},
        {"drag 0 0 10 10 1", "expected 'drag"},
        {"drag 0 0 10 10 1 0", "at least one move"},
        {"key menu", "unknown key"},
        {"key", "expected 'key back'"},
        {"host", "expected 'host"},
        {"host dance", "unknown host call"},
        {"host pause now", "expected 'host pause'"},
        {"host surface 0 600", "positive"},
        {"host surface 800", "expected 'host surface"},
        {"bridge", "expected 'bridge JSON'"},
        {"shot", "expected 'shot FILE'"},
        {"dump all", "expected 'dump'"},
        {"quit now", "expected 'quit'"},
        // Numbers that would run without end, step nothing, or wrap.
        {"wait 1e15", "limit of 3600 seconds"},
        {"wait 1e300", "limit of 3600 seconds"},
        {"wait inf", "must be a number"},
        {"frames 9223372036854775807", "limit of 216000"},
        {"frames 99999999999999999999", "must be an integer"},
        {"drag 0 0 10 10 1 100000000", "limit of 10000"},
        {"drag 0 0 10 10 1e9 5", "limit of 3600 seconds"},
        {"tap 1e39 10", "out of range"},
        {"tap 10 -1e7", "out of range"},
        {"touch began 0 1e39 10", "out of range"},
        {"touch began 2147483648 10 10", "touch id is past the limit"},
        {"touch began -1 10 10", "touch id cannot be negative"},
        {"drag 0 0 1e300 10 1 5", "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Line 5: after a comment, a blank line, and two good lines.
        DriverRun run = play(std::string("# a comment\n\nframes 1\ndump\n") + c.line + "\ndump\n");
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.dumps.size(), 1u) << "nothing after the bad line runs";
        EXPECT_NE(run.err.find("line 5:"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

// A bad line of about ten megabytes must still give a short message: its size is reported and its
// text is cut. The bound of 400 bytes on the whole error output would also catch the token being
// printed a second time in full.
TEST_F(DriverTest, AHugeBadTokenIsShownCutOnce) {
    const std::string token(10 << 20, 'z');
    DriverRun run = play("frames 1\n" + token + " 1\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("line 2:"), std::string::npos);
    // The size is that of the whole line, not of the token: 10 << 20 is 10485760, and the trailing
    // " 1" adds 2.
    EXPECT_NE(run.err.find("(10485762 bytes)"), std::string::npos) << run.err.substr(0, 300);
    EXPECT_LT(run.err.size(), 400u);
}

TEST_F(DriverTest, AScriptThatCannotBeReadFurtherIsABadRun) {
    // A stream that fails mid-way, as a read error on a file or a pipe does.
    struct Failing : std::streambuf {
        bool sent = false;
        int_type underflow() override {
            if (sent) throw std::ios_base::failure("read error");
            sent = true;
            // Static because the stream goes on reading from this array after underflow returns.
            // The get area leaves out the terminating zero, which would otherwise become part of
            // the script.
            static char text[] = "frames 1\ndump\n";
            setg(text, text, text + sizeof text - 1);
            return traits_type::to_int_type(text[0]);
        }
    } buf;
    std::istream in(&buf);
    std::ostringstream out, err;
    int code;
    {
        // The Director is reset while app is still alive; app goes at the end of the block, before
        // the results are checked.
        DriverTestApp app;
        code = runDriver(options_, app, in, out, err);
        Director::reset();
    }
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.str().find("\"frame\":1,"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("line 3: the script could not be read any further"), std::string::npos) << err.str();
}

TEST_F(DriverTest, EmptyScriptAndScriptWithoutQuitEndCleanly) {
    EXPECT_EQ(play("").code, 0);
    // Covers an indented comment, a line holding just a tab, and CRLF endings. Frame 2 in the dump
    // shows that the carriage return did not spoil the number.
    DriverRun run = play("  # indented comment\n\t\nframes 2\r\ndump\r\n");
    EXPECT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(integer(run.dumps[0].get(), "frame"), 2);
}

// A failed shot gives code 1, unlike the 2 of a bad line, and does not stop the play: the dump on
// the next line still comes out.
TEST_F(DriverTest, UnwritableScreenshotIsReportedAndThePlayGoesOn) {
    DriverRun run = play("shot " + (dir_ / "no/such/folder/x.png").string() + "\ndump\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.dumps.size(), 1u);
    EXPECT_NE(run.err.find("line 1:"), std::string::npos) << run.err;
}

// Hands the script out one line per read and notes, at each read, how many dump lines
// had been flushed to the output by then.
class LineFeed : public std::streambuf {
public:
    LineFeed(std::vector<std::string> lines, const std::function<size_t()>& flushedDumps)
        : lines_(std::move(lines)), flushed_(flushedDumps) {}
    // One entry per line handed out. The read that meets the end adds none.
    std::vector<size_t> dumpsSeenAtRead;

protected:
    // The stream calls this when the previous line is used up, so a driver that read ahead would
    // record its counts too early. The count is taken before the new line is handed over.
    int_type underflow() override {
        if (next_ >= lines_.size()) return traits_type::eof();
        dumpsSeenAtRead.push_back(flushed_());
        // Kept in a member because the get area points into it; it is replaced once the old text
        // has been consumed. The added newline also means current_[0] is a real character for an
        // empty line.
        current_ = lines_[next_++] + "\n";
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        return traits_type::to_int_type(current_[0]);
    }

private:
    std::vector<std::string> lines_;
    std::function<size_t()> flushed_;
    size_t next_ = 0;
    std::string current_;
};

// Counts complete lines that have been flushed.
class FlushCounter : public std::stringbuf {
public:
    size_t flushedLines = 0;

protected:
    // Runs when the stream is flushed, so text that is written but not flushed stays uncounted.
    // The total is recounted from the whole buffer, so flushing twice does not count a line twice.
    int sync() override {
        std::string s = str();
        flushedLines = static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
        return 0;
    }
};

TEST_F(DriverTest, StandardInputIsPlayedLineByLineWithOutputFlushedAfterEach) {
    FlushCounter outBuf;
    std::ostream out(&outBuf);
    std::ostringstream err;
    // The script's frames lines print nothing, so the count rises from 0 to 1 after the first dump
    // and to 2 after the second.
    LineFeed feed({"frames 1", "dump", "frames 1", "dump", "dump"}, [&] { return outBuf.flushedLines; });
    std::istream in(&feed);
    int code;
    {
        DriverTestApp app;
        code = runDriver(options_, app, in, out, err);
        Director::reset();
    }
    EXPECT_EQ(code, 0) << err.str();
    // Each line is asked for only after the output of the one before has gone out.
    EXPECT_EQ(feed.dumpsSeenAtRead, (std::vector<size_t>{0, 0, 1, 1, 2}));
    // The last dump has no later line whose read could show it, so it is checked here.
    EXPECT_EQ(outBuf.flushedLines, 3u);
}

struct TouchCase {
    const char* frame;
    float x, y;  // design units
};

// Touches are scripted in design units, 768 x 1024, and arrive in window points. For example
// 384,512 becomes 384 * 320 / 768 = 160 and 512 * 480 / 1024 = 240, on a frame of any size.
TEST_F(DriverTest, TouchesArriveAtTheirWindowPointsOnEveryFrameShape) {
    const TouchCase cases[] = {
        {"640x960", 384, 512},  {"640x960", 0, 0},      {"640x960", 768, 1024},
        {"768x1024", 100, 900}, {"1080x1920", 700, 50}, {"1536x2048", 76.8f, 1000.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        HostOptions o = options_;
        std::string frame = c.frame;
        o.frame = {std::stof(frame.substr(0, frame.find('x'))), std::stof(frame.substr(frame.find('x') + 1))};
        char line[128];
        std::snprintf(line, sizeof line, "touch began 9 %g %g\ndump\n", c.x, c.y);
        DriverRun run = play(line, o);
        ASSERT_EQ(run.code, 0) << run.err;
        auto seen = logs(run.dumps[0].get(), "DriverTest touch began");
        ASSERT_EQ(seen.size(), 1u);
        int id = -1;
        float x = 0, y = 0;
        // All three values must be read, because x and y start at 0, which is also the right
        // answer for the 0,0 case.
        ASSERT_EQ(std::sscanf(str(seen[0], "text").c_str(), "DriverTest touch began %d %f %f", &id, &x, &y),
                  3);
        EXPECT_EQ(id, 9);
        // The window is 320 x 480 points whatever the frame.
        EXPECT_NEAR(x, c.x * 320 / 768, 1e-3);
        EXPECT_NEAR(y, c.y * 480 / 1024, 1e-3);
    }
}

// The dump's view at each frame, from the command line and then from a new surface of
// the next shape: the frame in pixels and the window points it shows.
TEST_F(DriverTest, TheDumpSaysWhatEachFrameShowsAndANewSurfaceChangesIt) {
    // An ASSERT in this lambda leaves the lambda, not the test, so a bad first view does not keep
    // the second from being checked.
    auto expectView = [](json_t* view, const FrameShape& shape) {
        SCOPED_TRACE(shape.name());
        ASSERT_TRUE(json_is_object(view));
        json_t* frame = field(view, "frame");
        EXPECT_EQ(json_integer_value(json_array_get(frame, 0)), shape.width);
        EXPECT_EQ(json_integer_value(json_array_get(frame, 1)), shape.height);
        json_t* visible = field(view, "visible");
        ASSERT_EQ(json_array_size(visible), 4u);
        const float want[4] = {shape.x0, shape.y0, shape.x1, shape.y1};
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(json_number_value(json_array_get(visible, i)), want[i], 1e-3) << i;
    };
    const size_t n = std::size(kFrameShapes);
    for (size_t i = 0; i < n; ++i) {
        const FrameShape& shape = kFrameShapes[i];
        // Wraps round, so the last shape changes to the first and every shape is tried both as the
        // starting frame and as a new surface.
        const FrameShape& next = kFrameShapes[(i + 1) % n];
        HostOptions o = options_;
        o.frame = {static_cast<float>(shape.width), static_cast<float>(shape.height)};
        DriverRun run = play("dump\nhost surface " + std::to_string(next.width) + " " + std::to_string(next.height) +
                                 "\ndump\n",
                             o);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 2u);
        expectView(field(run.dumps[0].get(), "view"), shape);
        expectView(field(run.dumps[1].get(), "view"), next);
    }
}

// The drag crosses the whole design area, which is 320 to 0 across and 0 to 480 down in window
// points. Four moves in 0.4 seconds give steps of 80, 120 and 0.1 seconds: the first move is at
// 240,120 and the last at 0,480, at the same time as the end.
TEST_F(DriverTest, DragSpreadsItsMovesEvenlyInPlaceAndTime) {
    DriverRun run = play("wait 1\ndrag 768 0 0 1024 0.4 4\ndump\n");
    ASSERT_EQ(run.code, 0) << run.err;
    json_t* d = run.dumps[0].get();
    auto began = logs(d, "DriverTest touch began");
    auto moved = logs(d, "DriverTest touch moved");
    auto ended = logs(d, "DriverTest touch ended");
    ASSERT_EQ(began.size(), 1u);
    ASSERT_EQ(moved.size(), 4u);
    ASSERT_EQ(ended.size(), 1u);
    const double t0 = num(began[0], "t");
    EXPECT_NEAR(t0, 1.0, 1e-5);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        float x = 0, y = 0;
        int id;
        std::sscanf(str(moved[i], "text").c_str(), "DriverTest touch moved %d %f %f", &id, &x, &y);
        EXPECT_NEAR(num(moved[i], "t"), t0 + 0.1 * (i + 1), 1e-5);
        EXPECT_NEAR(x, 320 - 80.0 * (i + 1), 1e-3);
        EXPECT_NEAR(y, 120.0 * (i + 1), 1e-3);
    }
    EXPECT_NEAR(num(ended[0], "t"), t0 + 0.4, 1e-5);
    // One second of waiting is 60 frames and the 0.4 second drag is 24 more, so the drag itself
    // moves the clock.
    EXPECT_EQ(integer(d, "frame"), 60 + 24);
}

#ifdef TW_DRIVER_EXE
// What a run of the executable left: its standard output, and its exit code, or -1 if it could not
// be started or did not exit normally.
struct ExeResult {
    int code;
    std::string out;
};

ExeResult runExe(const std::string& args, const std::string& script, const std::filesystem::path& dir) {
    auto scriptFile = dir / "script.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the command starts.
    std::ofstream(scriptFile) << script;
    std::string cmd = std::string(TW_DRIVER_EXE) + " " + args + " < " + scriptFile.string() + " 2>" +
                      (dir / "stderr.txt").string();
    ExeResult r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // The output has been read to its end by now. pclose waits for the process and returns a wait
    // status, which has to be decoded to get the exit code.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST_F(DriverTest, ExecutablePlaysStandardInputAndStopsAtABadLine) {
    const std::string args =
        "--headless --script - --frame 320x480 --seed 5 --settings " + (dir_ / "exe-settings.xml").string();
    ExeResult good = runExe(args, "wait 0.5\ndump\nquit\n", dir_);
    EXPECT_EQ(good.code, 0);
    json_error_t e;
    // With no flags json_loads refuses text after the first value, so this also shows that the
    // output holds one dump and nothing else.
    Json dump(json_loads(good.out.c_str(), 0, &e));
    ASSERT_TRUE(dump) << good.out;
    EXPECT_EQ(integer(dump.get(), "frame"), 30);

    ExeResult bad = runExe(args, "frames 1\n\nfly away\ndump\n", dir_);
    EXPECT_EQ(bad.code, 2);
    // Empty because frames prints nothing and the dump comes after the bad line.
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(readFile(dir_ / "stderr.txt").find("line 3:"), std::string::npos);

    // A script path that is a folder, and below it a frame size that is not one, end with the same
    // code 2 as a bad line.
    ExeResult folder = runExe("--headless --script " + dir_.string(), "", dir_);
    EXPECT_EQ(folder.code, 2);
    EXPECT_NE(readFile(dir_ / "stderr.txt").find("is a folder"), std::string::npos);

    ExeResult usage = runExe("--frame big", "", dir_);
    EXPECT_EQ(usage.code, 2);
    EXPECT_NE(readFile(dir_ / "stderr.txt").find("--frame"), std::string::npos);
}
#endif

}  // namespace
}  // namespace tw::test
