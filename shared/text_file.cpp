#include "shared/text_file.h"

std::string ReadTextFile(std::string_view dosPath, dos::Sharing sharing, dos::LastLink lastLink) {
  dos::SharedFile file = dos::OpenShared(dosPath, dos::Access::Read, sharing,
                                         dos::Disposition::OpenExisting, lastLink);
  return file.ReadAll();
}

std::vector<std::string_view> SplitLines(std::string_view text, size_t maxLines) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size() && lines.size() < maxLines) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}
