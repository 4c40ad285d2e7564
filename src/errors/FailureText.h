#pragma once

#include <exception>
#include <string>

// The text any failure shows to the user, in UTF-8: the message of a library exception in
// the display language (English unless the window chose German), what() of any other
// (Crypto++, the standard library).
std::string FailureText(const std::exception& failure);
