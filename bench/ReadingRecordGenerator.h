#pragma once

#include "store/IBlockService.h"

#include <QDate>

// Generated training records: readings spread over the days that end with `lastDay`, both
// methods, a pace that rises slowly with day-to-day noise, a check after most of them. The
// same seed gives the same records.
struct TRecordPlan {
    int Readings = 10000;
    int Days = 30;
    QDate LastDay = QDate::currentDate();
    unsigned Seed = 19;
};

// Stores the readings in one bulk run; returns how many were stored.
int GenerateReadingRecords(IBlockService &service, const TRecordPlan &plan);
