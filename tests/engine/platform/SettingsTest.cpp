/*
 * Exercises the settings store against real files: values are set, flushed and read back through a
 * second Settings object on the same path, so that what is checked comes from disk and not from
 * memory. LogCapture runs alongside, because a clean load must log nothing while a damaged or
 * unsuitable file must be reported. Further tests plant bad content or odd file system objects at
 * the path before opening it, check the event log and the default path, and kill a child process
 * while it flushes. The fixture gives each test an empty folder and removes it afterwards.
 */
#include <expat.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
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
        // The process id and test name keep runs that share the temp folder apart. Leftovers under
        // the same name are removed before the folder is made.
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
    // Reads in binary so that comparisons are byte for byte; a file that cannot be opened gives an
    // empty string.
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
        // The inner scope ends this store before the file is opened again below.
        Settings s(path);
        s.setBool("isAdColonyAdAvailable", true);
        s.setBool("off", false);
        s.setInt("negative", -42);
        s.setInt("big", int64_t(1) << 40);
        s.setFloat("float", 0.2f);
        s.setDouble("double", M_PI);
        s.setString("markup", "<a & 'b' \"c\">");
        s.setString("unicode", "h\xc3\xa9llo \xe2\x9c\x93");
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
    // The float has to be stored as short decimal text: widening 0.2f to double first would give
    // about 0.200000003, which is not equal to 0.2.
    EXPECT_EQ(s.getDouble("float"), 0.2);
    EXPECT_EQ(s.getDouble("double"), M_PI);
    EXPECT_EQ(s.getString("markup"), "<a & 'b' \"c\">");
    EXPECT_EQ(s.getString("unicode"), "h\xc3\xa9llo \xe2\x9c\x93");
    EXPECT_EQ(s.getString("spaces"), "  ");
    EXPECT_TRUE(s.contains("empty"));
    // A stored empty string counts as present, so the default is not used.
    EXPECT_EQ(s.getString("empty", "x"), "");
    EXPECT_EQ(s.getString("absent", "fallback"), "fallback");
    // A key that holds another type answers with the default, just as an absent key does.
    EXPECT_EQ(s.getString("negative", "not a string"), "not a string");
}

// A strict XML 1.0 reader's verdict (expat: no character references to control
// characters, no stray bytes).
std::string strictXmlError(const std::string& doc) {
    XML_Parser p = XML_ParserCreate("UTF-8");
    // The last argument marks this as the final piece, so a document that stops early is an error
    // as well.
    const bool ok = XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1) == XML_STATUS_OK;
    // The reason is fetched while the parser still exists; an empty result means the document was
    // accepted.
    std::string why = ok ? "" : XML_ErrorString(XML_GetErrorCode(p));
    XML_ParserFree(p);
    return why;
}

// Whatever a hand-edited file or the game put in (control characters, stray bytes, a
// NUL, a CR a reader would turn into LF, tabs in a key), the file written is XML a
// strict reader takes, and every stored byte comes back; plain text stays plain.
TEST_F(SettingsTest, TheFileIsAlwaysStrictXmlAndEveryByteComesBack) {
    {
        // The reader has to take more than the writer may produce: a reference to a control
        // character and stray bytes are both errors to a strict parser. The temporary stream
        // closes at the end of the statement, so the file is complete before Settings opens it.
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\"?><settings><value key=\"ctl\" type=\"string\">a&#01;b</value>"
               "<value key=\"raw\" type=\"string\">\xff\xfe bytes \xc3</value></settings>";
    }
    std::string everyByte;
    // The counter is an int because an 8-bit one would wrap and never reach 256.
    for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
    const std::map<std::string, std::string> set = {
        {"plain", "Hello, <world> & \"friends\""},
        {"unicode", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
        {"nul", std::string("a\0b", 3)},
        {"cr", "line\r\nnext"},
        {"every", everyByte},
        {"lines", "one\n\ttwo  "},
        {std::string("tab\tkey\x01"), "v"},
        {"bad\xffkey", "w"},
        {"noncharacter", "\xef\xbf\xbe"},
        {"surrogate", "\xed\xa0\x80"},
        {"overlong", "\xc0\xaf"},
    };
    {
        Settings s(path);
        // The literal is split because "\x01b" would be read as one hex escape that takes in the
        // b.
        EXPECT_EQ(s.getString("ctl"), "a\x01" "b");
        EXPECT_EQ(s.getString("raw"), "\xff\xfe bytes \xc3");
        for (const auto& [k, v] : set) s.setString(k, v);
        s.setDouble("nan", std::nan(""));
        s.setDouble("inf", -INFINITY);
        ASSERT_TRUE(s.flush());
    }
    const std::string file = read(path);
    EXPECT_EQ(strictXmlError(file), "") << file;
    // Ordinary text must stay readable in the file, with just the markup characters escaped.
    EXPECT_NE(file.find("Hello, &lt;world&gt; &amp;"), std::string::npos) << file;
    LogCapture log;
    Settings back(path);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(back.getString("ctl"), "a\x01" "b");
    EXPECT_EQ(back.getString("raw"), "\xff\xfe bytes \xc3");
    for (const auto& [k, v] : set) EXPECT_EQ(back.getString(k), v) << k;
    // NaN is not equal to itself, so a plain comparison would fail even after a correct round
    // trip.
    EXPECT_TRUE(std::isnan(back.getDouble("nan")));
    EXPECT_EQ(back.getDouble("inf"), -INFINITY);
    // The four extra keys are ctl and raw from the hand-written file, plus nan and inf.
    EXPECT_EQ(back.all().size(), set.size() + 4);
}

// Merely opening and flushing must leave the disk alone, down to the parent folders. After a
// change, the flush creates the missing folders itself.
TEST_F(SettingsTest, AMissingFileIsAFreshStoreAndNothingIsWrittenUntilAChange) {
    LogCapture log;
    Settings s(dir + "/deeper/still/settings.xml");
    EXPECT_TRUE(s.all().empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(fs::exists(dir + "/deeper"));
    s.setBool("flag", true);
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(Settings(dir + "/deeper/still/settings.xml").getBool("flag"));
}

// One bad entry condemns the whole file: nothing is salvaged from it, and the store starts out
// empty.
TEST_F(SettingsTest, ACorruptFileIsKeptAsideAndReplacedByDefaultsOnTheNextFlush) {
    const std::string good = "<?xml version=\"1.0\"?>\n<settings>\n  <value key=\"a\" type=\"bool\">true</value>\n"
                             "  <value key=\"b\" type=\"int\">5</value>\n</settings>\n";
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
        // Removes the copy set aside by the case before, so the comparison below sees this case's
        // file.
        fs::remove(path + ".corrupt");
        std::ofstream(path, std::ios::binary) << content;
        LogCapture log;
        Settings s(path);
        // One report per load, and it must name the file.
        EXPECT_EQ(log.count("corrupt"), 1u);
        EXPECT_EQ(log.count(path), 1u);
        EXPECT_TRUE(s.all().empty());
        EXPECT_FALSE(s.getBool("a"));
        // The damaged file is kept, byte for byte.
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(read(path + ".corrupt"), content);

        EXPECT_TRUE(s.flush());
        LogCapture again;
        EXPECT_TRUE(Settings(path).all().empty());
        EXPECT_TRUE(again.lines().empty());
    }
}

// What can stand at the file's name besides a file: nothing is read that could hang the
// launch or fill the memory, what was there is moved aside untouched, and the next flush
// puts a good file in its place.
TEST_F(SettingsTest, OnlyARegularFileOfAtMostOneMebibyteIsRead) {
    const size_t limit = Settings::kMaxFileBytes;
    // A good settings file of exactly `size` bytes, its one string padded to fit.
    auto fileOf = [](size_t size) {
        const std::string head = "<settings><value key=\"pad\" type=\"string\">", tail = "</value></settings>";
        // The size must be at least the 60 bytes of head and tail, because the unsigned
        // subtraction would wrap below that.
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    // What must be found under the aside name afterwards; None means the file is loaded and stays
    // where it is.
    enum class Aside { None, Fifo, Link, Folder, Copy };
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* logged;  // empty: read without a word
        const char* suffix;
        Aside aside;
    } cases[] = {
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "is a FIFO, not a regular file; kept aside as", ".not-a-file", Aside::Fifo},
        {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         "is a character device, not a regular file; kept aside as", ".not-a-file", Aside::Link},
        {"folder", [](const std::string& p) { fs::create_directories(p + "/inside"); },
         "is a folder, not a regular file; kept aside as", ".not-a-file", Aside::Folder},
        {"1 MiB + 1", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << fileOf(limit + 1); },
         "is larger than 1 MiB (1048577 bytes); kept aside as", ".too-large", Aside::Copy},
        {"exactly 1 MiB", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << fileOf(limit); }, "",
         "", Aside::None},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir + "/" + c.name;
        // One case name contains slashes and so becomes nested folders, which create_directories
        // can make in one call.
        fs::create_directories(folder);
        const std::string file = folder + "/settings.xml", aside = file + c.suffix;
        c.make(file);
        LogCapture log;
        Settings s(file);
        if (c.aside == Aside::None) {
            EXPECT_TRUE(log.lines().empty());
            EXPECT_EQ(s.getString("pad").size(), limit - 60);  // all but the 60 bytes of markup
            // A file that loads has nothing set aside, so the remaining checks do not apply.
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(file + " " + c.logged + " " + aside + ", defaults in use"), std::string::npos)
            << log.lines()[0];
        EXPECT_TRUE(s.all().empty());
        // symlink_status looks at the link itself; a plain exists would follow it to its target.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        switch (c.aside) {
            case Aside::Fifo: EXPECT_TRUE(fs::is_fifo(aside)); break;
            // The link is moved as a link and still points to the same target.
            case Aside::Link: EXPECT_EQ(fs::read_symlink(aside), "/dev/zero"); break;
            // The subfolder shows that the folder was moved with its contents.
            case Aside::Folder: EXPECT_TRUE(fs::is_directory(aside + "/inside")); break;
            case Aside::Copy: EXPECT_EQ(read(aside), fileOf(limit + 1)); break;
            case Aside::None: break;
        }

        s.setBool("played", true);
        EXPECT_TRUE(s.flush());
        // Again without following links, so that a flush that wrote through a link would not pass.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        LogCapture again;
        Settings reread(file);
        EXPECT_TRUE(again.lines().empty());
        EXPECT_EQ(reread.all().size(), 1u);
        EXPECT_TRUE(reread.getBool("played"));
    }
}

// The event log is one shared instance, so it is switched on and emptied first to leave just the
// two events caused here.
TEST_F(SettingsTest, SettingAValueRecordsASettingsEvent) {
    EventLog::instance().setEnabled(true);
    EventLog::instance().clear();
    Settings s(path);
    s.setBool("isAdColonyAdAvailable", true);
    s.setString("name", "Pip");
    auto events = EventLog::instance().take();
    // Switched off before the assertion, which would otherwise leave it on for later tests when it
    // fails.
    EventLog::instance().setEnabled(false);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, "settings");
    EXPECT_EQ(events[0].text("key"), "isAdColonyAdAvailable");
    // std::get throws when the field holds another type, so this checks that the value was
    // recorded as a bool and not as text.
    EXPECT_EQ(std::get<bool>(*events[0].field("value")), true);
    EXPECT_EQ(events[1].text("value"), "Pip");
}

TEST_F(SettingsTest, TheDefaultFileFollowsTheConfigFolder) {
    // Copied into strings because later setenv calls may invalidate what getenv returned.
    std::string oldXdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    const struct {
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/cfg", "/cfg/tumblewick/settings.xml"},
        {nullptr, "/home/pip/.config/tumblewick/settings.xml"},
        {"relative/ignored", "/home/pip/.config/tumblewick/settings.xml"},
    };
    setenv("HOME", "/home/pip", 1);
    // An absolute XDG_CONFIG_HOME wins; when it is unset or relative, the path falls back to
    // .config under HOME.
    for (auto& c : cases) {
        if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else unsetenv("XDG_CONFIG_HOME");
        // A failed EXPECT does not leave the test, so the environment is still restored below.
        EXPECT_EQ(Settings::defaultPath(), c.expected);
    }
    setenv("HOME", oldHome.c_str(), 1);
    // An empty saved value is put back as unset.
    if (oldXdg.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
}

// A child flushes in a loop (its values always agree with each other and grow) and is
// killed at a random moment; whatever is on disk afterwards must read cleanly.
TEST_F(SettingsTest, AProcessKilledWhileFlushingNeverLeavesAFileThatFailsToRead) {
    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(20240611);
    int64_t last = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            Settings s(path);
            // Continues from the number the previous round left on disk, so the counter grows
            // across rounds.
            int64_t n = s.getInt64("counter");
            for (bool told = false;; told = true) {
                ++n;
                s.setInt("counter", n);
                // The length follows from n and changes the file size between flushes: n = 1 gives
                // 97 and n = 52 gives 5044 % 5000 = 44. The parent can recompute it, so a mix of
                // two flushes would show.
                s.setString("padding", std::string(static_cast<size_t>(n * 97 % 5000), 'x'));
                s.setInt("copy", n);
                s.flush();
                // Reports once, after the first flush. _exit skips the cleanup inherited from the
                // test process, which must not run in the child.
                if (!told && write(ready[1], "!", 1) != 1) _exit(1);
            }
        }
        // The parent has to drop its own write end, or the read below would wait forever if the
        // child died without reporting.
        close(ready[1]);
        char c;
        bool started = ::read(ready[0], &c, 1) == 1;  // one flush done
        close(ready[0]);
        // A delay of 0 to 14999 microseconds, so that the kill lands at different points of the
        // loop.
        usleep(static_cast<useconds_t>(random() % 15000));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing writes to the file while it is checked.
        waitpid(child, &status, 0);
        // Asserted after the kill and the wait, so that a failure here leaves no child running.
        ASSERT_TRUE(started);
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        Settings s(path);
        EXPECT_TRUE(log.lines().empty()) << (log.lines().empty() ? "" : log.lines()[0]);
        ASSERT_FALSE(fs::exists(path + ".corrupt"));
        int64_t n = s.getInt64("counter");
        // At least one flush finished in this round, so the number on disk must have grown.
        EXPECT_GT(n, last);
        EXPECT_EQ(s.getInt64("copy"), n);
        EXPECT_EQ(s.getString("padding").size(), static_cast<size_t>(n * 97 % 5000));
        last = n;
    }
}

}  // namespace
}  // namespace tw::test
