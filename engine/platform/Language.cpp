/*
 * Works out a short language code and maps it to a LanguageType. A stored override wins; otherwise
 * the first non-empty locale variable is reduced to its leading letters. Both routes go through
 * codeFromLocale, so currentCode gives a lower-case code of two or three letters.
 */
#include "engine/platform/Language.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace tw {
namespace {

std::string& overrideCode() {
    static std::string code;
    return code;
}

std::string localeFromEnvironment() {
    // A variable that is set but empty counts as unset, and the next one is tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return {};
}

}  // namespace

std::string Language::codeFromLocale(const std::string& locale) {
    // "pt_BR.UTF-8@euro" -> "pt"; "zh-Hant" -> "zh".
    std::string code;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // "C" and "C.UTF-8" both yield "c", an empty locale yields nothing and "english" yields seven
    // letters; all of them become "en".
    if (code.size() < 2 || code.size() > 3 || code == "c" || locale == "POSIX") return "en";
    return code;
}

// The lookup is case-sensitive and expects a reduced code. A well-formed code missing from the
// table, such as "sv", gives Other, not English.
LanguageType Language::typeFromCode(const std::string& code) {
    static const std::map<std::string, LanguageType> types = {
        {"en", LanguageType::English},   {"zh", LanguageType::Chinese},  {"fr", LanguageType::French},
        {"it", LanguageType::Italian},   {"de", LanguageType::German},   {"es", LanguageType::Spanish},
        {"nl", LanguageType::Dutch},     {"ru", LanguageType::Russian},  {"ko", LanguageType::Korean},
        {"ja", LanguageType::Japanese},  {"hu", LanguageType::Hungarian}, {"pt", LanguageType::Portuguese},
        {"ar", LanguageType::Arabic},    {"nb", LanguageType::Norwegian}, {"no", LanguageType::Norwegian},
        {"nn", LanguageType::Norwegian}, {"pl", LanguageType::Polish},   {"tr", LanguageType::Turkish},
        {"uk", LanguageType::Ukrainian},
    };
    auto it = types.find(code);
    return it == types.end() ? LanguageType::Other : it->second;
}

std::string Language::currentCode() {
    if (!overrideCode().empty()) return overrideCode();
    return codeFromLocale(localeFromEnvironment());
}

LanguageType Language::current() { return typeFromCode(currentCode()); }

// "pt-BR" is stored as "pt". An unusable code such as "x" is stored as "en", so it still overrides
// the locale; only an empty one removes the override.
void Language::setOverride(const std::string& code) { overrideCode() = code.empty() ? "" : codeFromLocale(code); }

}  // namespace tw
