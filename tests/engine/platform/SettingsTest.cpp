/*
 * Exercises the settings store against real files: typed round trips, missing and damaged files,
 * change events, the default location, and a writer killed while it works. Each test has its own
 * directory and reopens the store by building another Settings on the same path. LogCapture is
 * created just before a load, so that a quiet load can be told from one that complained.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/base/EventLog.h"
#include "engine/base/Log.h"
#include "engine/platform/Settings.h"
#include "support/FreshWorld.h"

namespace fs = std::filesystem;

namespace tw::test {
namespace {

class SettingsTest : public FreshWorld {
protected:
    void SetUp() override {
        FreshWorld::SetUp();
        // The process id and the test name keep parallel runs and neighbouring tests apart. A
        // directory left by an earlier run with the same id is removed below.
        dir = ::testing::TempDir() + "/settings_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = dir + "/settings.xml";
    }
    void TearDown() override {
        fs::remove_all(dir);
        FreshWorld::TearDown();
    }
    // Opened in binary mode so that kept files can be compared byte for byte.
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir, path;
};

TEST_F(SettingsTest, EveryTypeSurvivesAFlushAndAReopen) {
    {
        // This store is gone before the second one opens, so the values read back come from the
        // file and not from memory.
        Settings s(path);
        s.setBool("isAdColonyAdAvailable", true);
        s.setBool("off", false);
        s.setInt("negative", -42);
        // The cast makes the shift 64 bits wide; the result, 1099511627776, is too large for a
        // 32-bit int.
        s.setInt("big", int64_t(1) << 40);
        s.setFloat("float", 0.2f);
        s.setDouble("double", M_PI);
        s.setString("markup", "<a & 'b' \"c\">");
        s.setString("unicode", "h\xc3\xa9llo \xe2\x9c\x93");
        // XML readers may drop text made only of blanks, so this value needs its own check.
        s.setString("spaces", "  ");
        s.setString("empty", "");
        ASSERT_TRUE(s.flush());
    }
    LogCapture log;
    Settings s(path);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(s.all().size(), 10u);
    EXPECT_TRUE(s.getBool("isAdColonyAdAvailable"));
    // The default is the opposite of the stored value, so a lost key would show.
    EXPECT_FALSE(s.getBool("off", true));
    EXPECT_EQ(s.getInt("negative"), -42);
    EXPECT_EQ(s.getInt64("big"), int64_t(1) << 40);
    EXPECT_EQ(s.getInt("big", 7), 7);  // does not fit an int
    EXPECT_EQ(s.getFloat("float"), 0.2f);
    // Widening 0.2f to double gives about 0.200000003, so an exact 0.2 shows that the float was
    // not saved in its widened form.
    EXPECT_EQ(s.getDouble("float"), 0.2);
    EXPECT_EQ(s.getDouble("double"), M_PI);
    EXPECT_EQ(s.getString("markup"), "<a & 'b' \"c\">");
    EXPECT_EQ(s.getString("unicode"), "h\xc3\xa9llo \xe2\x9c\x93");
    EXPECT_EQ(s.getString("spaces"), "  ");
    EXPECT_TRUE(s.contains("empty"));
    EXPECT_EQ(s.getString("empty", "x"), "");
    EXPECT_EQ(s.getString("absent", "fallback"), "fallback");
    // A value of another type is treated like an absent key: the caller gets the default, not a
    // conversion.
    EXPECT_EQ(s.getString("negative", "not a string"), "not a string");
}

TEST_F(SettingsTest, AMissingFileIsAFreshStoreAndNothingIsWrittenUntilAChange) {
    LogCapture log;
    Settings s(dir + "/deeper/still/settings.xml");
    EXPECT_TRUE(s.all().empty());
    EXPECT_TRUE(log.lines().empty());
    // With no change pending, flush succeeds without even creating the folders. After the setBool
    // below it has to create them.
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(fs::exists(dir + "/deeper"));
    s.setBool("flag", true);
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(Settings(dir + "/deeper/still/settings.xml").getBool("flag"));
}

TEST_F(SettingsTest, ACorruptFileIsKeptAsideAndReplacedByDefaultsOnTheNextFlush) {
    const std::string good = "<?xml version=\"1.0\"?>\n<settings>\n  <value key=\"a\" type=\"bool\">true</value>\n"
                             "  <value key=\"b\" type=\"int\">5</value>\n</settings>\n";
    // Some of these cannot be parsed, one has the wrong root, and others hold a single bad entry,
    // which is enough to condemn the whole file. The binary case passes its length of 10 because
    // it ends in NUL bytes that would otherwise cut the string short.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not XML", "isAdColonyAdAvailable=true"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"another root", "<preferences><value key=\"a\" type=\"bool\">true</value></preferences>"},
        {"bad bool", "<settings><value key=\"a\" type=\"bool\">maybe</value></settings>"},
        {"bad int", "<settings><value key=\"b\" type=\"int\">5x</value></settings>"},
        {"unknown type", "<settings><value key=\"b\" type=\"colour\">red</value></settings>"},
        {"no key", "<settings><value type=\"int\">5</value></settings>"},
    };
    for (auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // Removed so that each case has to produce its own copy.
        fs::remove(path + ".corrupt");
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before Settings opens it.
        std::ofstream(path, std::ios::binary) << content;
        LogCapture log;
        Settings s(path);
        EXPECT_EQ(log.count("corrupt"), 1u);
        EXPECT_EQ(log.count(path), 1u);
        EXPECT_TRUE(s.all().empty());
        EXPECT_FALSE(s.getBool("a"));
        // The damaged file is kept, byte for byte.
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(read(path + ".corrupt"), content);

        EXPECT_TRUE(s.flush());
        // The damage is reported once; the next open has nothing to complain about.
        LogCapture again;
        EXPECT_TRUE(Settings(path).all().empty());
        EXPECT_TRUE(again.lines().empty());
    }
}

TEST_F(SettingsTest, SettingAValueRecordsASettingsEvent) {
    EventLog::instance().setEnabled(true);
    EventLog::instance().clear();
    Settings s(path);
    s.setBool("isAdColonyAdAvailable", true);
    s.setString("name", "Pip");
    auto events = EventLog::instance().take();
    EventLog::instance().setEnabled(false);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, "settings");
    EXPECT_EQ(events[0].text("key"), "isAdColonyAdAvailable");
    // The event keeps the value's type: a bool here, text for the string below.
    EXPECT_EQ(std::get<bool>(*events[0].field("value")), true);
    EXPECT_EQ(events[1].text("value"), "Pip");
}

TEST_F(SettingsTest, TheDefaultFileFollowsTheConfigFolder) {
    // Copied at once, because a later setenv may invalidate the pointer getenv returned.
    std::string oldXdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    // An XDG_CONFIG_HOME that is unset or relative is passed over in favour of .config under HOME.
    const struct {
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/cfg", "/cfg/tumblewick/settings.xml"},
        {nullptr, "/home/pip/.config/tumblewick/settings.xml"},
        {"relative/ignored", "/home/pip/.config/tumblewick/settings.xml"},
    };
    setenv("HOME", "/home/pip", 1);
    for (auto& c : cases) {
        if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(Settings::defaultPath(), c.expected);
    }
    setenv("HOME", oldHome.c_str(), 1);
    if (oldXdg.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
}

// A child flushes in a loop (its values always agree with each other and grow) and is
// killed at a random moment; whatever is on disk afterwards must read cleanly.
TEST_F(SettingsTest, AProcessKilledWhileFlushingNeverLeavesAFileThatFailsToRead) {
    // The fixed seed repeats the delays from run to run, though the exact point of the kill still
    // depends on scheduling.
    std::mt19937 random(20240611);
    // The file is kept between rounds and each child resumes from its counter, so the value must
    // rise every round.
    int64_t last = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child stays in this branch until it is killed or calls _exit, so it never returns
        // into the test framework or cleans up the parent's directory.
        if (child == 0) {
            close(ready[0]);
            Settings s(path);
            int64_t n = s.getInt64("counter");
            for (bool told = false;; told = true) {
                ++n;
                s.setInt("counter", n);
                // The length jumps up and down so that a half-written file or a leftover tail
                // would show: n = 51 gives 4947 characters, n = 52 gives 44.
                s.setString("padding", std::string(static_cast<size_t>(n * 97 % 5000), 'x'));
                s.setInt("copy", n);
                s.flush();
                if (!told && write(ready[1], "!", 1) != 1) _exit(1);
            }
        }
        // With the parent's write end closed, a child that dies early makes the read below return
        // 0 instead of blocking for good.
        close(ready[1]);
        char c;
        bool started = ::read(ready[0], &c, 1) == 1;  // one flush done
        close(ready[0]);
        // Waits from 0 to 14999 microseconds, so the kill can land at different points of a flush.
        usleep(static_cast<useconds_t>(random() % 15000));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the file is examined. The asserts follow the wait so that
        // a failure does not leave it running.
        waitpid(child, &status, 0);
        ASSERT_TRUE(started);
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        Settings s(path);
        EXPECT_TRUE(log.lines().empty()) << (log.lines().empty() ? "" : log.lines()[0]);
        ASSERT_FALSE(fs::exists(path + ".corrupt"));
        int64_t n = s.getInt64("counter");
        // Strictly greater, because at least one flush was confirmed before the kill.
        EXPECT_GT(n, last);
        EXPECT_EQ(s.getInt64("copy"), n);
        EXPECT_EQ(s.getString("padding").size(), static_cast<size_t>(n * 97 % 5000));
        last = n;
    }
}

}  // namespace
}  // namespace tw::test
