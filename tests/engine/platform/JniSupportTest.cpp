/*
 * Checks the Jni helpers for static calls, first without a Java VM, where calls are skipped, and
 * then with a real one. For the second part the test forks: the child loads libjvm, runs
 * checksWithAVm() and exits with the number of failed checks, or with 100 to 103 if it could not
 * get started. Its output goes to a file, which the parent reads once the child has ended.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/base/EventLog.h"
#include "engine/base/Log.h"
#include "engine/platform/jni/JniSupport.h"

namespace tw::test {
namespace {

// Written with slashes, as JNI expects. The VM below is given no class path that holds this class,
// so there it serves as the lookup that fails.
const char* kGameActivity = "com/brimtaro/Tumblewick/Tumblewick";
const char* kVoid = "()V";

TEST(JniSupport, WithoutAJavaVmEveryCallIsSkippedRecordedAndLoggedOnce) {
    // Keeps the expected errors off the console; the capture below still receives them.
    setLogEcho(false);
    // The VM pointer is shared by the process, so it is set here rather than assumed to be null.
    Jni::setJavaVM(nullptr);
    EventLog::instance().setEnabled(true);
    EventLog::instance().clear();
    LogCapture log;
    EXPECT_FALSE(Jni::callStaticObject(kGameActivity, "showMore", "()Lcom/brimtaro/Tumblewick/Tumblewick;"));
    EXPECT_FALSE(Jni::callStaticVoid("org/engine/Activity", "showInterstitialAd", kVoid));
    // An empty optional sets a skipped call apart from one that returned 0.
    EXPECT_EQ(Jni::callStaticInt("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I", "7"), std::nullopt);
    JniMethodInfo info;
    EXPECT_FALSE(Jni::getStaticMethodInfo(info, kGameActivity, "hideMore", kVoid));
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(Jni::env(), nullptr);

    auto events = EventLog::instance().take();
    EventLog::instance().setEnabled(false);
    setLogEcho(true);
    std::vector<std::string> calls;
    for (auto& e : events) {
        // Stops at an event of another kind, which might lack the "found" field that is
        // dereferenced next.
        ASSERT_EQ(e.kind, "host");
        EXPECT_FALSE(std::get<bool>(*e.field("found")));
        calls.push_back(e.text("call"));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"showMore", "showInterstitialAd", "parseInt", "hideMore"}));
    // Each of the four calls left an event, but they share one log line. The bare env() query left
    // no event.
    EXPECT_EQ(log.count("no Java VM"), 1u);
}

// The checks that need a real VM run in a child process: a VM cannot be torn down and
// started again within one process, and it must not share the test runner's. The VM
// runs with -Xcheck:jni, which reports any misuse of references or exceptions.
int checksWithAVm(void* libjvm) {
    using CreateVm = jint (*)(JavaVM**, void**, void*);
    // Looked up at run time, so the test program itself need not be linked against a JVM.
    auto create = reinterpret_cast<CreateVm>(dlsym(libjvm, "JNI_CreateJavaVM"));
    if (!create) return 100;
    // -Xrs reduces the VM's use of process signals, and the serial collector with a 64 MB heap
    // keeps the child small. The casts are needed because JNI declares the option strings as
    // non-const.
    JavaVMOption options[] = {{const_cast<char*>("-Xcheck:jni"), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr},
                              {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
                              {const_cast<char*>("-Xmx64m"), nullptr}};
    // The 4 has to match the number of options above. JNI_FALSE makes an unknown option fail the
    // creation instead of being ignored.
    JavaVMInitArgs args{JNI_VERSION_1_6, 4, options, JNI_FALSE};
    JavaVM* vm = nullptr;
    JNIEnv* mainEnv = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&mainEnv), &args) != JNI_OK) return 101;
    Jni::setJavaVM(vm);
    EventLog::instance().setEnabled(true);

    int failures = 0;
    // Counts and goes on, so one run reports every failed check. A gtest failure recorded in the
    // child would not reach the parent's results.
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "CHECK FAILED: %s\n", what);
            ++failures;
        }
    };
    LogCapture log;
    // The thread that creates the VM is already attached, so the helper has to return that same
    // env.
    check(Jni::env() == mainEnv, "the creating thread's env");
    check(Jni::callStaticInt("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I", "42") == 42, "int + string");
    // The argument is made 64 bits wide to match the J in the signature; a plain -5 would be an
    // int.
    check(Jni::callStaticLong("java/lang/Math", "abs", "(J)J", int64_t(-5)) == 5, "long");
    auto root = Jni::callStaticDouble("java/lang/Math", "sqrt", "(D)D", 2.0);
    check(root && std::fabs(*root - std::sqrt(2.0)) < 1e-12, "double");
    check(Jni::callStaticFloat("java/lang/Math", "abs", "(F)F", -1.5f) == 1.5f, "float");
    check(Jni::callStaticBool("java/lang/Boolean", "parseBoolean", "(Ljava/lang/String;)Z", "TRUE") == true, "bool");
    check(Jni::callStaticString("java/lang/String", "valueOf", "(I)Ljava/lang/String;", 314) == "314", "string");
    check(Jni::callStaticObject("java/lang/Thread", "currentThread", "()Ljava/lang/Thread;"), "object");
    check(Jni::callStaticVoid("java/lang/Thread", "yield", kVoid), "void");
    // Drops the events of the calls above, so that index 0 below is the first failed lookup.
    EventLog::instance().clear();

    // Failed lookups are logged and skipped, each time.
    check(!Jni::callStaticObject(kGameActivity, "showMore", "()Lcom/brimtaro/Tumblewick/Tumblewick;"), "no class");
    check(!Jni::callStaticVoid("java/lang/Thread", "noSuchMethod", kVoid), "no method");
    check(!Jni::callStaticVoid("java/lang/Thread", "yield", "(I)V"), "wrong signature");
    // Three lookups fail but leave four lines: two for the missing class, one for the missing
    // method and one for the wrong signature.
    check(log.count("not found") == 4, "one log line per failed lookup (the class line and the call line)");
    auto events = EventLog::instance().take();
    // The size is tested first, so the indexing after it stays in range.
    check(events.size() == 3 && !std::get<bool>(*events[0].field("found")) && events[1].text("call") == "noSuchMethod",
          "host events for failed lookups");

    // A Java exception is logged and cleared; the next call works.
    check(Jni::callStaticInt("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I", "abc").has_value(),
          "a throwing call is still made");
    check(log.count("threw") == 1, "the exception is logged");
    // JNI permits very few calls while an exception is pending, so a normal result here shows that
    // it was cleared.
    check(Jni::callStaticInt("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I", "9") == 9, "after a throw");

    // From threads the VM did not start: attached on first use, many calls, no leaks
    // of local references (the checking VM warns past its local capacity).
    bool threadOk = true;
    std::thread other([&] {
        // A JNIEnv belongs to one thread, so this thread has to get one of its own.
        threadOk = Jni::env() != nullptr && Jni::env() != mainEnv;
        // A native thread never returns to Java, which would free its local references, so any
        // that the helpers failed to delete would pile up over the 2000 rounds.
        for (int i = 0; i < 2000 && threadOk; ++i) {
            threadOk = Jni::callStaticString("java/lang/String", "valueOf", "(I)Ljava/lang/String;", i) ==
                       std::to_string(i);
            threadOk = threadOk && Jni::callStaticObject("java/lang/Thread", "currentThread", "()Ljava/lang/Thread;");
        }
    });
    other.join();
    check(threadOk, "calls from a native thread");
    JNIEnv* probe = nullptr;
    check(mainEnv->ExceptionCheck() == JNI_FALSE, "no exception left pending");
    (void)probe;
    // The child leaves through _exit(), which does not flush stdio, so buffered messages would be
    // lost without this.
    std::fflush(stdout);
    std::fflush(stderr);
    return failures;
}

TEST(JniSupport, WithAJavaVmCallsWorkFromAnyThreadAndFailuresAreSkipped) {
    std::string libjvm;
    for (auto& candidate : {"/usr/lib/jvm/default-java/lib/server/libjvm.so"})
        if (std::filesystem::exists(candidate)) libjvm = candidate;
    if (libjvm.empty()) GTEST_SKIP() << "no JDK installed (scripts/install-deps.sh installs one)";

    // The process id keeps test runs that share a temporary directory apart.
    std::string out = ::testing::TempDir() + "/jni_child_" + std::to_string(getpid()) + ".txt";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first open empties the file and the second appends, so stderr and stdout end up
        // together and neither open wipes the other's text.
        FILE* f = std::freopen(out.c_str(), "w", stderr);
        if (!f || !std::freopen(out.c_str(), "a", stdout)) _exit(102);
        setLogEcho(false);
        void* handle = dlopen(libjvm.c_str(), RTLD_NOW | RTLD_GLOBAL);
        // _exit() ends the child without running the exit handlers it inherited from the test
        // runner.
        _exit(handle ? checksWithAVm(handle) : 103);
    }
    int status = 0;
    // The output file is complete only when the child has ended, so the wait comes before the
    // read.
    waitpid(child, &status, 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(out);
    // The exit code means something only after a normal exit. If a signal killed the child, the
    // test stops here and shows the captured output.
    ASSERT_TRUE(WIFEXITED(status)) << text.str();
    EXPECT_EQ(WEXITSTATUS(status), 0) << text.str();
    // The checking VM reports misuse as text and may still exit with 0, so the output is searched
    // as well.
    EXPECT_EQ(text.str().find("WARNING"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("FATAL"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace tw::test
