#pragma once
// What the launcher's batch line asks of the CAD program, turned into host files: the drawing
// to open (made first when it is new and has a prototype) or the user's own script. The
// arguments are those of acad.exe as the batch file gives them:
//   (none)                      no drawing
//   name name.scr               the user's own script name.scr in the DOS current directory
//   name TEMPDIR\loadacad.scr   the launcher's script, whose line is "2 name[.ext]",
//                               "1 newname" or "1 newname=[prototype[.ext]]"
// DOS names are mapped through the DOS layer (TARVELIN_DRIVES, TARVELIN_DOS_STATE), ignoring
// case; a name without an extension takes the site's first drawing extension.
#include <string>
#include <string_view>
#include <vector>

struct CadFiles {
  std::string drawing;  // absolute host path; empty for none
  std::string script;   // absolute host path of the user's own script; empty for none
  std::string note;     // what was done, for the log
};

// The extension that drawing names without one take: the first of the launcher's drawing=
// setting, in the configuration that the session runner names in TARVELIN_CONFIG; .dwg
// without one. A wrong setting throws a RunError of code kErrSettings.
std::string FirstDrawingExtension();

// The DOS path of a drawing named in the script line, with the extension it names or the first
// of the site's: "d:\proj\flat" -> "D:\PROJ\FLAT.DXF".
std::string DrawingDosPath(std::string_view name, std::string_view firstExtension);

// Throws a RunError of code kErrRefused with a message for the user when the request cannot be met
// (a missing drawing, script or prototype, a script line of no known form, a launcher file of
// another user's); a drawing that already exists where a new one was asked for is opened as it is.
CadFiles PrepareCadFiles(const std::vector<std::string>& arguments,
                         std::string_view firstExtension);
