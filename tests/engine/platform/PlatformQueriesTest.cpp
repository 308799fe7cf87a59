/*
 * Tests the language chosen from the locale environment and the message boxes handed to a
 * replaceable presenter. Both depend on process-wide state, such as environment variables, the
 * language override, the presenter and the event log, so each test resets what it changed before
 * it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/EventLog.h"
#include "engine/base/Log.h"
#include "engine/platform/Language.h"
#include "engine/platform/MessageBox.h"

namespace tw::test {
namespace {

TEST(Language, TheCodeComesFromTheLocaleUnlessOverridden) {
    // The code is the part before the region, script, encoding or modifier, so "sr@latin" gives
    // "sr". "C", "POSIX" and the one-letter "x" name no language and fall back to "en".
    const std::pair<const char*, const char*> locales[] = {
        {"fr_FR.UTF-8", "fr"}, {"pt_BR", "pt"}, {"de", "de"},   {"zh-Hant", "zh"},
        {"C", "en"},           {"POSIX", "en"}, {"", "en"},     {"C.UTF-8", "en"},
        {"x", "en"},           {"EN_us", "en"}, {"sr@latin", "sr"},
    };
    for (auto [locale, code] : locales) EXPECT_EQ(Language::codeFromLocale(locale), code) << locale;

    std::string saved[3];
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // getenv returns null for an unset variable, and a std::string cannot be built from null.
    for (int i = 0; i < 3; ++i) saved[i] = getenv(names[i]) ? getenv(names[i]) : "";
    // These outrank LANG, so values from the machine running the test would hide the one set
    // below.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "es_ES.UTF-8", 1);
    EXPECT_EQ(Language::current(), LanguageType::Spanish);
    setenv("LC_ALL", "ja_JP", 1);  // outranks LANG
    EXPECT_EQ(Language::current(), LanguageType::Japanese);
    Language::setOverride("it");
    EXPECT_EQ(Language::currentCode(), "it");
    EXPECT_EQ(Language::current(), LanguageType::Italian);
    Language::setOverride("");
    EXPECT_EQ(Language::currentCode(), "ja");
    for (int i = 0; i < 3; ++i)
        saved[i].empty() ? unsetenv(names[i]) : setenv(names[i], saved[i].c_str(), 1);
}

TEST(MessageBox, ShowingRecordsAnEventAndReachesThePresenterWithoutWaiting) {
    setLogEcho(false);
    EventLog::instance().setEnabled(true);
    EventLog::instance().clear();
    std::vector<std::string> shown;
    // The presenter receives the text first and the title second. It captures shown by reference,
    // so it must be removed before shown goes out of scope.
    MessageBox::setPresenter([&](const std::string& text, const std::string& title) { shown.push_back(title + ": " + text); });
    MessageBox::show("AdColony Video Compelte", "AdColony Video Compelte");
    // Without a presenter the second box is still recorded as an event, but shown does not grow.
    MessageBox::setPresenter(nullptr);
    MessageBox::show("headless", "nobody presents");
    auto events = EventLog::instance().take();
    EventLog::instance().setEnabled(false);
    setLogEcho(true);
    EXPECT_EQ(shown, (std::vector<std::string>{"AdColony Video Compelte: AdColony Video Compelte"}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, "message_box");
    EXPECT_EQ(events[0].text("text"), "AdColony Video Compelte");
    EXPECT_EQ(events[1].text("title"), "nobody presents");
}

}  // namespace
}  // namespace tw::test
