#pragma once

#include <functional>
#include <string>
#include <vector>

// The language the operator reads. The command line keeps English, the default. The window
// chooses the system's language and gives the translation of the program's English texts;
// the library's exceptions then show their message of that language.
// The choice is one per process and stays so on purpose: every layer words its failures in
// it, so handing it in would thread one value through every call that may fail, and a
// process serves one operator language. The front end sets it once, before it runs any
// operation. Setting and reading it are safe from several threads: a reader sees the whole
// of one choice, its language with its translator, and the translator must itself be safe to
// call from several threads (the window's, through Qt's translation, is).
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
