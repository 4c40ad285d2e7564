/*
 * Picks the text by the failure's dynamic type, so it must arrive by reference: a sliced copy
 * would lose it.
 */
#include "errors/FailureText.h"

#include "errors/BaseException.h"
#include "text/DisplayLanguage.h"
#include "text/Windows1252.h"

std::string FailureText(const std::exception& failure)
{
    const auto* library = dynamic_cast<const halvern::BaseException*>(&failure);
    return library != nullptr ? halvern::Windows1252ToUtf8(library->GetMessage(DisplayLanguage()))
                              : std::string(failure.what());
}
