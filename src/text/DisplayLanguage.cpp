#include "text/DisplayLanguage.h"

namespace {

struct DisplayChoice {
    int language = halvern::LanguageEnglish;
    TextTranslator translator;
};

DisplayChoice& Choice()
{
    static DisplayChoice choice;
    return choice;
}

} // namespace

void SetDisplayLanguage(int language, TextTranslator translator)
{
    Choice() = DisplayChoice{language, std::move(translator)};
}

int DisplayLanguage()
{
    return Choice().language;
}

std::string Translate(const char* english)
{
    const TextTranslator& translator = Choice().translator;
    return translator ? translator(english) : std::string(english);
}

std::string TranslateFilled(const char* english, const std::vector<std::string>& values)
{
    const std::string pattern = Translate(english);
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
                                 pattern[i + 1] <= '9' && static_cast<std::size_t>(pattern[i + 1] - '1') < values.size();
        if (placeholder) {
            out += values[static_cast<std::size_t>(pattern[i + 1] - '1')];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
