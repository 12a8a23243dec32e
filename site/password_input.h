#pragma once
// A new password for the site tool: asked twice on the terminal without echo, or read as the
// first line of standard input when that is not a terminal (for scripts).
#include <optional>
#include <string>
#include <string_view>

// nullopt (with a message on standard error) when the two entries differ or input ended.
std::optional<std::string> ReadNewPassword(std::string_view prompt);
