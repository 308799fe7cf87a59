#pragma once
// The player's language, read from the locale (LC_ALL, then LC_MESSAGES, then LANG, as
// the C library ranks them) unless the host overrides it (the hosts' --language).
#include <string>

namespace tw {

enum class LanguageType {
    English, Chinese, French, Italian, German, Spanish, Dutch, Russian, Korean, Japanese,
    Hungarian, Portuguese, Arabic, Norwegian, Polish, Turkish, Ukrainian, Other
};

class Language {
public:
    static LanguageType current();
    // The two- or three-letter code in lower case ("en", "pt"...); "en" when the locale
    // names none ("C", "POSIX" or unset).
    static std::string currentCode();
    // "" goes back to the locale.
    static void setOverride(const std::string& code);

    // Pure conversions, for the above and for tests.
    static std::string codeFromLocale(const std::string& locale);
    static LanguageType typeFromCode(const std::string& code);
};

}  // namespace tw
