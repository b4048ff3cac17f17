#pragma once
// The serial calendar: day 0 is 30 December 1899, and serial 60 is the fictitious
// 29 February 1900 that spreadsheet files have always carried. The fraction is the time of day.

#include <array>
#include <cstdint>
#include <string_view>

namespace cellora {

extern const std::array<std::u16string_view, 12> MonthNames;
extern const std::array<std::u16string_view, 7> DayNames;  // index 0 is Sunday
extern const std::array<std::u16string_view, 12> MonthAbbrevs;

struct DateParts {
    int64_t y = 1899;
    int m = 12;
    int d = 31;
    friend bool operator==(const DateParts&, const DateParts&) = default;
};

struct TimeParts {
    int h = 0, mi = 0, s = 0, ms = 0;
    friend bool operator==(const TimeParts&, const TimeParts&) = default;
};

// Month and day may lie outside their ranges and carry into neighbouring months and years.
double dateToSerial(int64_t y, int64_t m, int64_t d) noexcept;
DateParts serialToDate(double serial) noexcept;
int weekdayIndex(double serial) noexcept;  // 0 = Sunday
TimeParts timeParts(double serial) noexcept;

// Local wall-clock time as a serial; its whole part. Everything that asks what time it is (NOW,
// TODAY, a typed "3/4") asks these, so fixing the instant fixes all of them.
double nowSerial();
double todaySerial();

// While it lives, nowSerial reads `serial` instead of the system clock; the reading before it
// comes back when it ends. For tests, which then expect literal dates.
class FixedNow {
  public:
    explicit FixedNow(double serial);
    ~FixedNow();
    FixedNow(const FixedNow&) = delete;
    FixedNow& operator=(const FixedNow&) = delete;

  private:
    double previous_;
};

// Days in a month of the proleptic Gregorian calendar.
int daysInMonth(int64_t y, int m) noexcept;

}  // namespace cellora
