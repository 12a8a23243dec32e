#pragma once
// The site tool's commands on the user file tarvelin.uid, whose line 1 is the administrator.
#include "site/site_args.h"

// create-user-file NAME [--force]: a user file that holds only the administrator NAME, with the
// password asked for; an existing user file is replaced only with --force. Both commands throw a
// RunError that says why they did nothing.
void CreateUserFileCommand(const SiteArgs& args);
// admin-password: a new password for the administrator of an existing user file.
void AdminPasswordCommand(const SiteArgs& args);
