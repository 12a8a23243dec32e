/*
 * Takes a line apart into an answer digit, one blank and a name without blanks, and leaves the
 * kind at Other for any other shape.
 */
#include "files/launch_files_script.h"

MenuAnswer ParseMenuAnswer(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  MenuAnswer answer;
  if (line.size() < 3 || line[1] != ' ' || (line[0] != '1' && line[0] != '2')) return answer;
  std::string_view name = line.substr(2);
  if (name.find(' ') != std::string_view::npos) return answer;
  if (line[0] == '2') {
    answer.kind = MenuAnswer::Kind::Open;
    answer.drawing = name;
    return answer;
  }
  answer.kind = MenuAnswer::Kind::New;
  // The first "=" divides: "1 plan=base" gives plan and base, while "1 =base" names no drawing and
  // falls back to Other.
  size_t equals = name.find('=');
  answer.drawing = name.substr(0, equals);
  if (equals != std::string_view::npos) {
    answer.hasPrototype = true;
    answer.prototype = name.substr(equals + 1);
  }
  if (answer.drawing.empty()) answer = MenuAnswer{};
  return answer;
}
