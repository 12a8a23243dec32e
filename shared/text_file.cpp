/*
 * Reads and writes whole files through shared DOS handles, and cuts text already in memory into
 * lines. The lines are views into the caller's text, so that text must outlive them and stay
 * unchanged.
 */
#include "shared/text_file.h"

std::string ReadTextFile(std::string_view dosPath, dos::Sharing sharing, dos::LastLink lastLink) {
  dos::SharedFile file = dos::OpenShared(dosPath, dos::Access::Read, sharing,
                                         dos::Disposition::OpenExisting, lastLink);
  return file.ReadAll();
}

void CreateWholeFile(std::string_view dosPath, std::string_view bytes, unsigned allowed) {
  dos::SharedFile file =
      dos::OpenShared(dosPath, dos::Access::Write, dos::Sharing::DenyReadWrite,
                      dos::Disposition::CreateOrTruncate, dos::LastLink::Refuse, allowed);
  file.WriteAt(0, bytes);
  file.Close();
}

std::vector<std::string_view> SplitLines(std::string_view text, size_t maxLines) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size() && lines.size() < maxLines) {
    // A plain loop: find_first_of calls memchr on its set for every byte.
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    // Reached only when text is left after the last line end: "a\nb" gives two lines, "a\n" just
    // one.
    if (end == text.size()) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // For "a\r\nb" this steps over the line feed, which would otherwise count as an empty line.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}
