#pragma once
// The site tool's messages on standard error.
#include <string>

// "tarvelin-site: " and the text, on a line of its own.
void Complain(const std::string& text);
