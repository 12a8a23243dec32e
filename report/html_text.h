#pragma once
// Text made safe to stand in an HTML page, in an element or an attribute.
#include <string>
#include <string_view>

std::string HtmlEscaped(std::string_view text);
