#!/usr/bin/env bash
# tools/check-layers: the tree passes, and each kind of include across the layers fails it, naming
# the file; includes downwards and within a folder pass.
set -euo pipefail
source_dir=$1
check=$source_dir/tools/check-layers
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$check" "$source_dir" || { echo "FAIL: the tree itself breaks the layers"; exit 1; }

failures=0
# file in the copy | include line | 1 when the check must refuse it
while IFS='|' read -r file line refused; do
  tree=$scratch/tree
  rm -rf "$tree"
  mkdir -p "$tree"
  for folder in util screen shared files launcher logger session site report cad; do
    cp -r "$source_dir/$folder" "$tree/"
  done
  printf '%s\n' "$line" >>"$tree/$file"
  if output=$("$check" "$tree" 2>&1); then status=0; else status=1; fi
  if [[ $status != "$refused" ]] || { ((refused)) && [[ $output != *"$file:"* ]]; }; then
    echo "FAIL: $file with '$line': status $status, output: $output"
    failures=1
  fi
done <<'CASES'
report/report_run.cpp|#include "launcher/dialogs.h"|1
cad/open_main.cpp|#include "logger/korvash.h"|1
util/strings.cpp|#include "screen/video.h"|1
util/dos/paths.cpp|#include <files/journal.h>|1
util/dos/paths.cpp|#include "../../shared/banner.h"|1
screen/video.h|  #  include "shared/banner.h"|1
screen/keys.cpp|#include "site/site_init.h"|1
shared/banner.h|#include "files/journal.h"|1
shared/text_file.cpp|#include "session/foreground.h"|1
files/journal.cpp|#include "report/report_run.h"|1
util/strings.cpp|#include "util/dos/paths.h"|0
launcher/main.cpp|#include "files/journal.h"|0
report/report_run.cpp|#include <sys/stat.h>|0
files/journal.cpp|#include "shared/banner.h"|0
CASES
exit "$failures"
