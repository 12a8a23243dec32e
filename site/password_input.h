#pragma once
// A new password for the site tool: asked twice on the terminal without echo, or read as the
// first line of standard input when that is not a terminal (for scripts).
#include <string>
#include <string_view>

// Throws RunError(kErrRefused, message) when the two entries differ or input ended.
std::string ReadNewPassword(std::string_view prompt);
