// How GoogleTest prints the Qt values the interface tests compare. Without these a failing
// expectation on a QString shows its object's raw bytes instead of the text. The interface test
// target includes this header first in every file, so a new test gets it without asking.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QColor& color, std::ostream* os) {
    *os << (color.isValid() ? color.name(QColor::HexArgb).toStdString() : std::string("invalid"));
}
