/*
 * Tests the serial date calendar: conversion between dates and day serials, the carrying of
 * out-of-range months and days, weekdays, and the time of day held in a serial's fraction. It also
 * checks the now and today readings, including the FixedNow override and the TZ environment
 * variable. Serial 1 is 1 January 1900, and serial 60 is a 29 February 1900 that the calendar
 * keeps even though that year had no leap day.
 */
#include "core/dates.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cellora;

TEST(Dates, SerialCalendarKeepsTheLeapDayFiction) {
    struct Case {
        int64_t y;
        int m, d;
        double serial;
    };
    const Case cases[] = {
        {1900, 1, 1, 1},   {1900, 2, 28, 59},  {1900, 3, 1, 61},        {2024, 3, 14, 45365},
        {1899, 12, 31, 0}, {1899, 12, 30, -1}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateToSerial(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        // Negative serials are checked in one direction only, from date to serial.
        if (c.serial >= 0) {
            EXPECT_EQ(serialToDate(c.serial), (DateParts{c.y, c.m, c.d})) << c.serial;
        }
    }
    EXPECT_EQ(serialToDate(60), (DateParts{1900, 2, 29}));
    EXPECT_EQ(serialToDate(0), (DateParts{1899, 12, 31}));
    // The fraction of a serial is the time of day and does not change the date.
    EXPECT_EQ(serialToDate(45365.99), (DateParts{2024, 3, 14}));
}

TEST(Dates, OutOfRangeMonthsAndDaysCarry) {
    EXPECT_EQ(dateToSerial(2024, 13, 1), dateToSerial(2025, 1, 1));
    EXPECT_EQ(dateToSerial(2024, 0, 1), dateToSerial(2023, 12, 1));
    // Month -13 lies fourteen months before January 2024, which is November 2022; day 0 is the
    // last day of the month before.
    EXPECT_EQ(dateToSerial(2024, -13, 1), dateToSerial(2022, 11, 1));
    EXPECT_EQ(dateToSerial(2023, 2, 30), dateToSerial(2023, 3, 2));
    EXPECT_EQ(dateToSerial(2024, 3, 0), dateToSerial(2024, 2, 29));
    // No date ever lands on the fictitious serial 60.
    EXPECT_EQ(dateToSerial(1900, 2, 29), 61);
}

TEST(Dates, Weekdays) {
    EXPECT_EQ(weekdayIndex(1), 0);      // Sunday
    EXPECT_EQ(weekdayIndex(0), 6);      // Saturday
    EXPECT_EQ(weekdayIndex(45365), 4);  // Thursday
    EXPECT_EQ(weekdayIndex(45365.9), 4);
    // Weekdays count from 0 for Sunday and wrap below serial 0, so -1 is Friday.
    EXPECT_EQ(weekdayIndex(-1), 5);
}

TEST(Dates, TimeParts) {
    EXPECT_EQ(timeParts(0.5), (TimeParts{12, 0, 0, 0}));
    EXPECT_EQ(timeParts(45365.75), (TimeParts{18, 0, 0, 0}));
    // A fraction just short of a whole day gives 23:59:59.999 rather than rolling over into the
    // next day.
    EXPECT_EQ(timeParts(0.99999999999), (TimeParts{23, 59, 59, 999}));
    // The fraction is taken above the floor, so -0.25 reads as 0.75 of a day, which is 18:00.
    EXPECT_EQ(timeParts(-0.25), (TimeParts{18, 0, 0, 0}));
    EXPECT_EQ(timeParts(1.0 / 86400 * 3661.5), (TimeParts{1, 1, 1, 500}));
}

TEST(Dates, NowIsLocalWallClock) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const double expected = dateToSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                            (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    // Within a few seconds of the local calendar reading, whatever the time zone.
    EXPECT_NEAR(nowSerial(), expected, 5.0 / 86400);
    // today is the whole-day part of now.
    EXPECT_EQ(todaySerial(), std::floor(nowSerial()));
}

TEST(Dates, AFixedInstantIsReadWhileItLives) {
    {
        const FixedNow fixed(45365.75);  // 14 March 2024, 18:00
        EXPECT_EQ(nowSerial(), 45365.75);
        EXPECT_EQ(todaySerial(), 45365);
        {
            // An inner FixedNow overrides the outer one until it leaves scope, after which the
            // outer reading returns.
            const FixedNow later(45366.25);
            EXPECT_EQ(nowSerial(), 45366.25);
        }
        EXPECT_EQ(nowSerial(), 45365.75);
    }
    // The system clock again, which reads later than 2024.
    EXPECT_GT(nowSerial(), 45366.25);
}

TEST(Dates, NowFollowsTheTimeZoneOffsetEast) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    const double utc = nowSerial();
    // Two hours east of Greenwich, in the POSIX form that needs no time-zone files.
    setenv("TZ", "<+02>-2", 1);
    tzset();
    const double east = nowSerial();
    // The caller's TZ is restored, or removed if it was unset, before the check, so later tests
    // see the old zone even when the expectation fails.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    // The 0.01-hour tolerance allows about 36 seconds between the two readings.
    EXPECT_NEAR((east - utc) * 24, 2.0, 0.01);
}
