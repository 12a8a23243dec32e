#pragma once
// One answer per page: the charts' figures taken from the page's table, so that every view of
// one report shows the same hours for the same job, week and user.
#include <cstdint>
#include <vector>

#include "report/report_table.h"

// The minutes of each row of byWeekJob, a report by week and job of the table's sessions: the
// table's own where it has both keys; else shares of the table's figure of each job, or of
// each week (of the total's shares by week when the table has neither key).
std::vector<int64_t> WeekJobMinutes(const Report& byWeekJob, const Report& table);
// The minutes of each row of byUser: the table's figure of each user, or byUser's own shares of
// the total when the table has no user key.
std::vector<int64_t> UserMinutes(const Report& byUser, const Report& table);
