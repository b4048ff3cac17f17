/*
 * Writes and reads the recovery file. recoveryText builds the JSON object by hand, in a fixed
 * field order, escaping the native book text straight into one reserved string. readRecovery
 * parses the text with QJsonDocument, checks each field's type and the kind, then hands the book
 * text to deserializeBook for the workbook and active sheet.
 */
#include "shell/recovery.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <stdexcept>

#include "core/workbook.h"
#include "io/native_format.h"

namespace cellora {

namespace {

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped, everything
// else copied byte for byte.
void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += Hex[byte >> 4];
                    out += Hex[byte & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// Converts to UTF-8 first, then escapes the bytes as above.
void appendJsonString(std::string& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    appendJsonString(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

}  // namespace

std::string recoveryText(const RecoveryHeader& header, std::string_view nativeBook) {
    std::string out;
    // The reserve covers the book, an eighth more for escapes, and 256 bytes for the header. For
    // example, an 8,000-byte book reserves 9,256.
    out.reserve(nativeBook.size() + nativeBook.size() / 8 + 256);
    out += "{\"path\":";
    if (header.path) {
        appendJsonString(out, *header.path);
    } else {
        out += "null";
    }
    out += ",\"name\":";
    appendJsonString(out, header.name);
    out += ",\"kind\":";
    appendJsonString(out, header.kind);
    out += ",\"time\":";
    // The time is written as whole milliseconds; any fraction is dropped.
    out += std::to_string(static_cast<int64_t>(header.time));
    out += ",\"book\":";
    appendJsonString(out, nativeBook);
    out += '}';
    return out;
}

RecoveredBook readRecovery(std::string_view text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())), &error);
    // A parse error also ends here, since the document is then not an object.
    if (!doc.isObject()) throw std::runtime_error("the recovery file is not a JSON object");
    const QJsonObject o = doc.object();
    const QJsonValue path = o.value(QStringLiteral("path"));
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue kind = o.value(QStringLiteral("kind"));
    const QJsonValue time = o.value(QStringLiteral("time"));
    const QJsonValue book = o.value(QStringLiteral("book"));
    // `path` may be null; `time` must be a JSON number, and every other field must be a string.
    if (!(path.isString() || path.isNull()) || !name.isString() || !kind.isString() ||
        !time.isDouble() || !book.isString()) {
        throw std::runtime_error("the recovery file lacks a field");
    }
    const QString k = kind.toString();
    // Only these three kinds are accepted.
    if (k != QStringLiteral("xlsx") && k != QStringLiteral("csv") &&
        k != QStringLiteral("cellora")) {
        throw std::runtime_error("the recovery file names an unknown kind");
    }
    RecoveredBook out;
    if (path.isString()) out.header.path = path.toString();
    out.header.name = name.toString();
    out.header.kind = k;
    out.header.time = time.toDouble();
    // The book string goes back to UTF-8 before the native format reads it.
    LoadedBook loaded = deserializeBook(book.toString().toStdString());
    out.wb = std::move(loaded.wb);
    out.active = loaded.active;
    return out;
}

}  // namespace cellora
