// Dates, times and elapsed times.

#include <cmath>

#include "core/dates.h"
#include "format/format_render.h"

namespace cellora {

namespace {

using Kind = FormatTokenKind;

// Past this serial (year 273,790,000 or so) the millisecond count of an elapsed time would no
// longer fit in 64 bits; such values show as "#" like negative ones.
constexpr double LastSerial = 1e11;

// Time of day for the section's time tokens, plus the whole-second total that only elapsed
// sections fill in.
struct Clock {
    TimeParts tp;
    int64_t totalSeconds = 0;  // elapsed sections only
};

// In a section with an elapsed token every part comes from one rounded total, so 59:59.9996
// shows as 1:00:00 and not as 1:59:59.
Clock clockOf(const FormatSection& s, double v) {
    Clock c;
    // Without an elapsed token, the time parts come from timeParts, and only when the section has
    // a time token. A date-only section leaves tp untouched.
    if (!s.hasElapsed) {
        if (s.hasTime) c.tp = timeParts(v);
        return c;
    }
    int64_t ms = 0;
    // With sub-second placeholders, the total is rounded once to whole milliseconds, so the
    // seconds and milliseconds agree. For example, 3599.9996 seconds becomes 3600000 ms, which is
    // totalSeconds 3600 and ms 0.
    if (s.subSecondDigits > 0) {
        const int64_t total = std::llround(v * 86400000.0);
        c.totalSeconds = total / 1000;
        ms = total % 1000;
    } else {
        // Without them, the value rounds straight to whole seconds: 0.5 days is 43200.
        c.totalSeconds = std::llround(v * 86400.0);
    }
    // Plain hour, minute and second tokens beside elapsed ones wrap. For a total of 90000 seconds,
    // h is 1 while "[h]" shows 25.
    c.tp.h = static_cast<int>(c.totalSeconds / 3600 % 24);
    c.tp.mi = static_cast<int>(c.totalSeconds / 60 % 60);
    c.tp.s = static_cast<int>(c.totalSeconds % 60);
    c.tp.ms = static_cast<int>(ms);
    return c;
}

// One letter writes the number unpadded. Any longer run pads to two digits, so "hhh" looks like
// "hh".
void appendTwoOrOne(std::u16string& out, int n, int letters) {
    appendPadded(out, n, letters >= 2 ? 2 : 1);
}

}  // namespace

// Writes each token in order. Tokens this switch does not handle get their fixed text from
// appendTokenText.
void renderDate(const FormatSection& s, double v, std::u16string& out) {
    // Out-of-range serials write ten "#" before any part is computed.
    if (v < 0 || v >= LastSerial) {
        out.append(10, u'#');
        return;
    }
    const Clock clock = clockOf(s, v);
    const TimeParts& tp = clock.tp;
    DateParts date;
    bool haveDate = false;
    // The calendar date is converted lazily, at most once, so time-only sections never call
    // serialToDate.
    auto calendar = [&]() -> const DateParts& {
        if (!haveDate) date = serialToDate(v), haveDate = true;
        return date;
    };
    for (const FormatToken& t : s.toks) {
        switch (t.t) {
            case Kind::Date:
                switch (t.part) {
                    case DatePart::Year:
                        // "y" and "yy" show the last two digits of the year. Three or more letters
                        // show the year padded to four: 2024 gives "24" or "2024".
                        if (t.n <= 2) {
                            appendPadded(out, calendar().y % 100, 2);
                        } else {
                            appendPadded(out, calendar().y, 4);
                        }
                        break;
                    case DatePart::Month: {
                        const int m = calendar().m;
                        // Indexing from m - 1 needs m between 1 and 12.
                        const std::u16string_view name = MonthNames[m - 1];
                        // One or two letters give the number, three the short name and five the
                        // first letter. Four letters, or six and more, give the full name.
                        if (t.n <= 2) {
                            appendTwoOrOne(out, m, t.n);
                        } else if (t.n == 3) {
                            out.append(name.substr(0, 3));
                        } else if (t.n == 5) {
                            out.append(name.substr(0, 1));
                        } else {
                            out.append(name);
                        }
                        break;
                    }
                    case DatePart::Day:
                        // Three or more letters name the weekday, taken from the serial through
                        // weekdayIndex rather than from the calendar date. Three letters shorten
                        // the name to three characters.
                        if (t.n <= 2) {
                            appendTwoOrOne(out, calendar().d, t.n);
                        } else {
                            const std::u16string_view name = DayNames[weekdayIndex(v)];
                            out.append(t.n == 3 ? name.substr(0, 3) : name);
                        }
                        break;
                    case DatePart::Hour: {
                        int h = tp.h;
                        // Twelve-hour clock when the section has AM/PM: 0 shows 12, 13 shows 1,
                        // and 12 stays 12.
                        if (s.hasAmPm) h = h % 12 == 0 ? 12 : h % 12;
                        appendTwoOrOne(out, h, t.n);
                        break;
                    }
                    case DatePart::Minute:
                        appendTwoOrOne(out, tp.mi, t.n);
                        break;
                    case DatePart::Second:
                        appendTwoOrOne(out, tp.s, t.n);
                        break;
                    case DatePart::ElapsedHours:
                        // Elapsed totals are not wrapped and are padded to the run length: 90000
                        // seconds under "[mm]" is 1500.
                        appendPadded(out, clock.totalSeconds / 3600, t.n);
                        break;
                    case DatePart::ElapsedMinutes:
                        appendPadded(out, clock.totalSeconds / 60, t.n);
                        break;
                    case DatePart::ElapsedSeconds:
                        appendPadded(out, clock.totalSeconds, t.n);
                        break;
                }
                break;
            case Kind::AmPm:
                // The token's own letters are not written. "A/P" gives one capital and "AM/PM"
                // two, chosen from the 24-hour value.
                if (t.c == 'A') {
                    out += tp.h < 12 ? u'A' : u'P';
                } else {
                    out += tp.h < 12 ? u"AM" : u"PM";
                }
                break;
            case Kind::Dec:
                out += u'.';
                // The placeholders after the point show the milliseconds, cut, not rounded.
                for (int k = 0; k < t.n; ++k) {
                    // Digits past the third are always 0: ms 457 under four placeholders gives
                    // ".4570".
                    static constexpr int scale[] = {100, 10, 1};
                    out += k < 3 ? static_cast<char16_t>(u'0' + tp.ms / scale[k] % 10) : u'0';
                }
                break;
            case Kind::Comma:
                out += u',';
                break;
            // Digit placeholders outside the point write nothing in a date section.
            case Kind::Digit:
                break;
            default:
                appendTokenText(s, t, v, out);
                break;
        }
    }
}

}  // namespace cellora
