#pragma once
// The session the logger's tests book: its fields at their full record widths.
#include "files/session_record.h"

inline const SessionRecord kHouse = {"John Q Smith III    ",
                                     "House extension, Main Street     ",
                                     "123  ",
                                     "2  ",
                                     "house.dwg",
                                     "09:15:00"};
