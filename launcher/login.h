#pragma once
// The log-in with security on: returns only with the user established; every other outcome
// ends the launcher.
void LogIn();
