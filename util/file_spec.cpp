// File specifications, checked and completed as DOS does, over the directory services.
#include "util/file_spec.h"

#include <algorithm>
#include <cstring>

#include "util/dos/dos_fs.h"
#include "util/file_services.h"
#include "util/strings.h"

namespace {

// A base name cut to 8 characters and its extension to 3; false when the extension holds a ".".
bool CutDottedName(const std::string& name, std::string& cut) {
  // name must hold a dot: without one, npos + 1 wraps to 0 and the extension would come from the
  // front of the name. A.B.C gives the extension B.C and fails, but A.BCD.E passes as A.BCD, since
  // its second dot lies beyond the cut.
  std::string::size_type dot = name.find('.');
  std::string ext = name.substr(dot + 1, 3);
  cut = name.substr(0, std::min<std::string::size_type>(dot, 8)) + "." + ext;
  return ext.find('.') == std::string::npos;
}

}  // namespace

FileSpecParts PARSEFSP(std::string_view fileSpec) {
  FileSpecParts parts;
  std::string_view t = fileSpec;
  if (t.size() >= 2 && t[1] == ':') {
    parts.drive = std::string(t.substr(0, 1));
    t.remove_prefix(2);
  }
  int16_t p = RINSTR(t, "\\");
  if (p == 0) {
    parts.name = std::string(t);
  } else if (p == 1) {
    parts.directory.assign(1, '\\');  // GCC 12 warns falsely (-Wrestrict) of = "\\"
    parts.name = std::string(t.substr(1));
  } else {
    // p is 1-based, so it is also the 0-based index just past the backslash: \DOS\EDIT.COM gives p
    // = 5, directory \DOS and name EDIT.COM.
    parts.directory = std::string(t.substr(0, p - 1));
    parts.name = std::string(t.substr(p));
  }
  return parts;
}

CheckedFileSpec CHKFSPEC(std::string_view fileSpec, std::string_view defaultExt) {
  std::string s = UpperAscii(fileSpec);
  std::string ext = UpperAscii(defaultExt);
  CheckedFileSpec result{"", s.empty() ? -1 : 0};
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  ext = ext.substr(0, 3);
  for (char& c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || std::strchr("+,;<=>[]|\"", c) != nullptr) result.code = -1;
    if (c == '/') c = '\\';
  }
  if (result.code < 0) return result;

  char d = CurrentDrive();
  std::string::size_type colon = s.find(':');
  if (colon == 1) {
    d = s[0];
    s.erase(0, 2);
    // Asking the drive map gives what selecting the drive and back would tell.
    if (d != CurrentDrive() && !dos::DriveRoot(d)) result.code = 1;
  } else if (colon != std::string::npos) {
    result.code = -1;
  }
  if (s.find(':') != std::string::npos) result.code = -1;
  std::string& full = result.full;
  // From here full ends in a backslash until the last name is added, and a length of 3 means the
  // root.
  full = std::string(1, d) + ":\\";
  if (result.code < 0) return result;

  if (!s.empty() && s[0] == '\\') {
    s.erase(0, 1);
  } else {
    std::string current = CurrentDirectory(std::string(1, d));
    if (current.size() > 1) full += current.substr(1) + "\\";
  }

  for (;;) {
    // A closing . or .. has no backslash after it; adding one makes the loop take it as a
    // directory, not as a file name.
    if (s == "." || s == "..") s += '\\';
    std::string::size_type q = s.find('\\');
    if (q == std::string::npos) break;
    if (q == 0) {
      result.code = -1;
      break;
    }
    std::string c = s.substr(0, q);
    s.erase(0, q + 1);
    if (c == "..") {
      if (full.size() > 3) {
        full.pop_back();
        full.erase(full.rfind('\\') + 1);
      } else {
        result.code = -1;
      }
    } else if (c != ".") {
      // A directory without a dot is cut to 8 characters silently, while an undotted last name
      // over 8 gives code -1 below.
      std::string cut = c.substr(0, 8);
      if (c.find('.') != std::string::npos && !CutDottedName(c, cut)) result.code = -1;
      full += cut + "\\";
    }
    if (result.code != 0) break;
  }
  if (result.code < 0) return result;

  bool dotted = s.find('.') != std::string::npos;
  if (dotted) {
    std::string cut;
    if (!CutDottedName(s, cut)) result.code = -1;
    s = cut;
  } else {
    if (s.size() > 8) result.code = -1;
    s = s.substr(0, 8);
  }

  // The root becomes an empty parent, which skips the lookup for a missing directory.
  std::string parent = full.size() > 3 ? full.substr(0, full.size() - 1) : "";
  // A last name that is an existing directory stands for everything in it and takes no default
  // extension.
  if (!s.empty() && result.code == 0 && DirectoryExists(full + s)) {
    full += s + "\\*.*";
    return result;
  }
  // A missing directory is reported for a bare directory even when the drive is missing too.
  if ((result.code == 0 || s.empty()) && !parent.empty() && !DirectoryExists(parent)) {
    result.code = 2;
  }
  if (s.empty()) {
    full += "*.*";
  } else {
    full += s;
    // The dot is added even when the default extension is empty, so EDIT then ends as "EDIT.".
    if (!dotted) full += "." + ext;
  }
  return result;
}
