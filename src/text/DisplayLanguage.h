#pragma once

#include <functional>
#include <string>
#include <vector>

// The language the operator reads. The command line keeps English, the default. The window
// chooses the system's language and gives the translation of the program's English texts;
// the library's exceptions then show their message of that language.
namespace halvern {

// Language numbers of the message tables.
constexpr int LanguageGerman = 0;
constexpr int LanguageEnglish = 1;

} // namespace halvern

using TextTranslator = std::function<std::string(const char* english)>;

// language: halvern::LanguageGerman or halvern::LanguageEnglish; an empty translator keeps
// the English texts.
void SetDisplayLanguage(int language, TextTranslator translator);
int DisplayLanguage();

// A fixed text of the program in the display language, UTF-8.
std::string Translate(const char* english);
// A text with the values filled in for "%1" to "%9", translated before it is filled, so
// that a translation may order the values as its language needs.
std::string TranslateFilled(const char* english, const std::vector<std::string>& values);
