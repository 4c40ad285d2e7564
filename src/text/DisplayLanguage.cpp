/*
 * Keeps the process's one display choice and translates texts by it. SetDisplayLanguage builds an
 * immutable choice and swaps it into the holder under a mutex; readers copy the shared pointer
 * under the same mutex and use it after letting go. TranslateFilled runs its pattern through
 * Translate, then fills in the values.
 */
#include "text/DisplayLanguage.h"

#include <memory>
#include <mutex>

namespace {

struct DisplayChoice {
    int language = halvern::LanguageEnglish;
    TextTranslator translator;
};

// The choice is replaced whole and read as one snapshot, so that a thread translating while
// another sets the language sees the language and the translator of the same choice.
class DisplayChoiceHolder {
public:
    std::shared_ptr<const DisplayChoice> Current() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_choice;
    }

    void Replace(DisplayChoice choice)
    {
        auto replacement = std::make_shared<const DisplayChoice>(std::move(choice));
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The old choice leaves in replacement, which is declared before the lock and so destroyed
        // after it: a translator's destructor does not run with the mutex held.
        m_choice.swap(replacement);
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const DisplayChoice> m_choice = std::make_shared<const DisplayChoice>();
};

DisplayChoiceHolder& Holder()
{
    static DisplayChoiceHolder holder;
    return holder;
}

} // namespace

void SetDisplayLanguage(int language, TextTranslator translator)
{
    Holder().Replace(DisplayChoice{language, std::move(translator)});
}

int DisplayLanguage()
{
    return Holder().Current()->language;
}

std::string Translate(const char* english)
{
    // The snapshot keeps the translator alive through the call even if another thread replaces the
    // choice meanwhile.
    const std::shared_ptr<const DisplayChoice> choice = Holder().Current();
    return choice->translator ? choice->translator(english) : std::string(english);
}

std::string TranslateFilled(const char* english, const std::vector<std::string>& values)
{
    const std::string pattern = Translate(english);
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // With two values "%2" is filled, but "%3" ('3' - '1' = 2, not below 2) and a lone final %
        // stay as text.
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
