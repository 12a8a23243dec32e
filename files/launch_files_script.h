#pragma once
// The one-line script with which the launcher answers the CAD program's start-up menu:
// "2 name" opens a drawing, "1 name" begins one, "1 name=prototype" begins it from a prototype.
#include <string>
#include <string_view>

struct MenuAnswer {
  enum class Kind { Other, Open, New };
  Kind kind = Kind::Other;
  std::string drawing;  // DOS name or path without extension
  bool hasPrototype = false;
  std::string prototype;  // DOS name or path without extension; may be empty
};

MenuAnswer ParseMenuAnswer(std::string_view line);
