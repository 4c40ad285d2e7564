#pragma once

#include <exception>
#include <string>

// The text any failure shows to an English-speaking user, in UTF-8: the English message of
// a library exception, what() of any other (Crypto++, the standard library).
std::string FailureText(const std::exception& failure);
