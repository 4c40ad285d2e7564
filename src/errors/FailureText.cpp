#include "errors/FailureText.h"

#include "errors/BaseException.h"
#include "errors/Windows1252.h"

namespace {

constexpr int EnglishLanguage = 1;

} // namespace

std::string FailureText(const std::exception& failure)
{
    const auto* library = dynamic_cast<const halvern::BaseException*>(&failure);
    return library != nullptr ? halvern::Windows1252ToUtf8(library->GetMessage(EnglishLanguage))
                              : std::string(failure.what());
}
