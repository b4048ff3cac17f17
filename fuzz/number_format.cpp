// Number format codes: any code parses (unknown parts are literal text) and renders any value
// without failing; stepping its decimals gives another code that renders too.

#include "format/number_format.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "core/text.h"
#include "fuzz/fuzz_target.h"

using namespace cellora;

FUZZ_TARGET(number_format) {
    // The first eight bytes are the number, the rest the code.
    if (size < 8) return 0;
    double x = 0;
    std::memcpy(&x, data, sizeof x);
    if (!std::isfinite(x)) x = std::fmod(static_cast<double>(data[0]), 7.0) - 3.0;
    const std::u16string code =
        fromUtf8(std::string_view(reinterpret_cast<const char*>(data + 8), size - 8));

    FormatResult out;
    const Value values[] = {Value::number(x),     Value::number(std::trunc(x)),
                            Value::number(-x),    Value::text(u"text"),
                            Value::logical(true), Value::error(ErrorCode::Div0)};
    for (const Value& v : values) formatValue(v, code, out);
    (void)displayText(Value::number(x), code);
    for (int direction : {1, -1}) formatValue(Value::number(x), stepDecimals(code, direction), out);
    return 0;
}
