// The XML scanner: any bytes scan to the end, whole or fed in pieces, with every name,
// attribute and text decoded; the element tree is built; only the element budget may stop
// either, with its message.

#include "io/xml/xml_scanner.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"

using namespace cellora;

namespace {

constexpr std::size_t Budget = 100000;

// Walks every event, touching what each hands out; the event count.
std::size_t walk(XmlScanner& sc) {
    std::size_t events = 0;
    std::string text;
    for (XmlScanner::Event e; (e = sc.next()) != XmlScanner::Event::Eof; ++events) {
        FUZZ_CHECK(sc.depth() >= 0);
        if (e == XmlScanner::Event::Start) {
            for (const XmlAttr& a : sc.attrs()) text += a.value();
            (void)sc.attrValue("r");
        } else if (e == XmlScanner::Event::Text) {
            sc.appendText(text);
        }
        if (text.size() > (1u << 20)) text.clear();
    }
    return events;
}

}  // namespace

FUZZ_TARGET(xml_scanner) {
    const std::string_view doc(reinterpret_cast<const char*>(data), size);
    try {
        XmlScanner whole(doc, Budget);
        walk(whole);
        // In pieces of a size the input chooses: the same document, wherever it is cut.
        const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 61;
        std::size_t at = 0;
        XmlScanner pieced(
            [&](std::string& buffer) {
                if (at >= doc.size()) return false;
                buffer.append(doc.substr(at, piece));
                at += piece;
                return true;
            },
            Budget);
        walk(pieced);
        (void)parseXml(doc, Budget);
    } catch (const std::runtime_error& e) {
        FUZZ_CHECK(std::string_view(e.what()) == XmlTooMuchData);
    }
    return 0;
}
