#pragma once
// The DOS layer's sample site: drive C with mixed-case names, long names that DOS cannot see,
// subdirectories and files of known times and sizes, and an empty drive f (mapped in lower
// case); the host working directory is C:\JOBS\A1.
#include "tests/support/temp_site.h"

class TempDrive : public TempSite {
 protected:
  void SetUp() override;
  void TearDown() override;
};
