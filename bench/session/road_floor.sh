#!/bin/sh
# The least that a session road must do: start four programs (the runner, the launcher, the CAD
# program, the logger), write the session record and flush it and its directory, and read the
# batch file that the launcher wrote.
#   road_floor.sh RECORD-DIRECTORY BATCH-FILE
/bin/true
/bin/true
printf '123\r\nHOUSE.DWG\r\n2026-12-21 09:00:00\r\n' > "$1/TARVELIN.TMP"
sync "$1/TARVELIN.TMP" "$1"
while IFS= read -r line; do :; done < "$2"
/bin/true
/bin/true
