#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "text/DisplayLanguage.h"
#include "errors/ExceptionTmpl.h"
#include "errors/FailureText.h"
#include "errors/MessageRow.h"

namespace {

// A display language chosen for one test and English again afterwards.
class DisplayLanguageTest : public testing::Test {
protected:
    void TearDown() override { SetDisplayLanguage(halvern::LanguageEnglish, {}); }
};

TEST_F(DisplayLanguageTest, EnglishWithoutATranslator)
{
    EXPECT_EQ(Translate("Open a DV request"), "Open a DV request");
    EXPECT_EQ(TranslateFilled("the key %1 does not belong to %2", {"DV.pkcs8", "DEDV1"}),
              "the key DV.pkcs8 does not belong to DEDV1");
    const halvern::ExceptionTmpl<halvern::CCVCertErrorCodes> failure("Origin.cpp", 42, 11);
    EXPECT_EQ(FailureText(failure), "Not enough bytes in buffer or data object length invalid.");
}

// A translation may put the values in its own order; values are filled in after the
// translation, so a value that looks like a placeholder stays as it is.
TEST_F(DisplayLanguageTest, FillsTheValuesIntoTheTranslation)
{
    SetDisplayLanguage(halvern::LanguageGerman, [](const char* english) {
        return std::string(english) == "the key %1 does not belong to %2" ? std::string("%2 besitzt den Schlüssel %1 nicht")
                                                                          : std::string(english);
    });
    const struct {
        const char* english;
        std::vector<std::string> values;
        const char* shown;
    } cases[] = {
        {"the key %1 does not belong to %2", {"DV.pkcs8", "DEDV1"}, "DEDV1 besitzt den Schlüssel DV.pkcs8 nicht"},
        {"the key %1 does not belong to %2", {"%2", "%1"}, "%1 besitzt den Schlüssel %2 nicht"},
        {"%1 of %3", {"a", "b"}, "a of %3"},
        {"100% %", {"a"}, "100% %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateFilled(c.english, c.values), c.shown) << c.english;
}

// The library's own messages follow the display language, in UTF-8.
TEST_F(DisplayLanguageTest, LibraryMessagesInTheDisplayLanguage)
{
    SetDisplayLanguage(halvern::LanguageGerman, {});
    const halvern::ExceptionTmpl<halvern::CCVCertErrorCodes> failure("Origin.cpp", 42, 11);
    EXPECT_EQ(FailureText(failure), "Nicht genügend Bytes im Puffer vorhanden oder Data Objekt länge ungültig.");
}

// The language is one per process: threads that word texts while the front end switches it
// see the English texts or the German ones, never a language with another's translator.
TEST_F(DisplayLanguageTest, ThreadsReadWhileTheLanguageIsSet)
{
    const auto german = [](const char* english) {
        return std::string(english) == "Open a DV request" ? std::string("DV-Antrag öffnen") : std::string(english);
    };
    const halvern::ExceptionTmpl<halvern::CCVCertErrorCodes> failure("Origin.cpp", 42, 11);
    std::atomic<int> strayTexts{0};
    std::atomic<bool> switching{true};
    const auto read = [&] {
        do {
            const std::string text = Translate("Open a DV request");
            if (text != "Open a DV request" && text != "DV-Antrag öffnen")
                ++strayTexts;
            const std::string message = FailureText(failure);
            if (message != "Not enough bytes in buffer or data object length invalid." &&
                message != "Nicht genügend Bytes im Puffer vorhanden oder Data Objekt länge ungültig.")
                ++strayTexts;
        } while (switching);
    };
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 3; ++reader)
        readers.emplace_back(read);
    for (int round = 0; round < 500; ++round) {
        SetDisplayLanguage(halvern::LanguageGerman, german);
        SetDisplayLanguage(halvern::LanguageEnglish, {});
    }
    switching = false;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(strayTexts.load(), 0);
}

} // namespace
