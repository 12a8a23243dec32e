#pragma once
// The tarvelin.cfg that init writes for a site.
#include <string>

#include "site/init_options.h"

// The lines of tarvelin.cfg for the options, CR LF ended.
std::string SiteConfigText(const SiteInitOptions& options);
