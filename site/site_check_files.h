#pragma once
// The check's look at what a site's settings name on disk: drives that the drive map lacks, the
// shared directories (job, log and the jobs' own) that the site's users cannot write or that
// cannot carry file locks, and a user directory or user file that others may write.
#include <string>
#include <string_view>
#include <vector>

#include "files/settings.h"

struct SiteFileWarning {
  std::string_view key;  // the setting whose line the warning names; empty: none
  std::string text;
};

// settings as the check's reading gave them: a setting with a problem is left empty, and the
// reading's own warning names its cause.
std::vector<SiteFileWarning> SiteFileWarnings(const Settings& settings);
// Who must write the shared directories: the job directory's group when it may write the job
// directory, else its owner alone ("the group cad", "the account chief alone").
std::string SiteWriters(const Settings& settings);
