#pragma once
// The administrator's editor of the user file; returns when it is left.
void UserEditor();
