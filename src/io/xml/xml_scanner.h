#pragma once
// A tolerant pull scanner over the UTF-8 bytes of an XML part, and a small element tree built
// with it for the parts that stay small (workbook, styles, theme, relationships, notes).
//
// Tolerance, deliberately: malformed markup never fails. Any "</...>" closes the innermost open
// element whatever name it carries; an unterminated construct ends the document; unknown
// entities are left as written. Not supported: DTDs and their entities, namespaces beyond
// dropping the prefix of element names (attribute names keep theirs, e.g. "r:id"), encodings
// other than UTF-8.
//
// Every part is scanned with a budget of elements, so a part made of millions of tiny elements
// fails with a message instead of exhausting memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cellora {

inline constexpr std::string_view XmlTooMuchData =
    "The .xlsx file expands to too much data to open safely.";

// Appends the text with its entities decoded (&lt; &gt; &amp; &quot; &apos; &#N; &#xH;); a
// numeric reference to a surrogate or past U+10FFFF becomes U+FFFD.
void appendXmlDecoded(std::string& out, std::string_view raw);
std::string xmlDecoded(std::string_view raw);

struct XmlAttr {
    std::string_view name;  // as written, prefix included
    std::string_view raw;   // not yet entity-decoded
    std::string value() const { return xmlDecoded(raw); }
};

class XmlScanner {
  public:
    enum class Event : uint8_t { Start, End, Text, Eof };

    // Appends the next piece of a document to `buffer`; false once nothing is left.
    using Source = std::function<bool(std::string& buffer)>;

    // Throws std::runtime_error(XmlTooMuchData) once more than maxElements start tags are read.
    explicit XmlScanner(std::string_view doc, std::size_t maxElements);
    // A document that arrives in pieces. Only the construct being read and what follows it are
    // kept, so every view the scanner hands out (names, attributes, text) lasts until the next
    // call to next(), not longer. A byte-order mark at the start is skipped.
    XmlScanner(Source source, std::size_t maxElements);

    Event next();

    // Start and End: the local name (prefix removed). An empty element gives a Start and then
    // at once an End.
    std::string_view name() const noexcept { return name_; }
    bool selfClosing() const noexcept { return selfClosing_; }
    const std::vector<XmlAttr>& attrs() const noexcept { return attrs_; }
    const XmlAttr* attr(std::string_view name) const noexcept;
    // The decoded value, or nothing when the attribute is absent.
    std::optional<std::string> attrValue(std::string_view name) const;

    // Text: the raw run (character data or a CDATA section's content).
    std::string_view rawText() const noexcept { return text_; }
    void appendText(std::string& out) const {
        if (cdata_)
            out += text_;
        else
            appendXmlDecoded(out, text_);
    }
    // Open elements after the event: 1 just after the document element's Start, 0 after its End.
    int depth() const noexcept { return depth_; }

  private:
    // One event from what is held; Eof also when a construct runs past its end.
    Event scan();
    void readStartTag(std::size_t tagEnd);
    // Drops what has been read and appends the next piece; false when the source is done.
    bool refill();

    Source source_;
    std::string buffer_;  // a pieced document: from the construct being read on
    bool bomChecked_ = false;
    std::string_view doc_;
    std::size_t pos_ = 0;
    std::size_t budget_;
    std::string_view name_;
    std::string_view text_;
    std::vector<XmlAttr> attrs_;
    bool selfClosing_ = false;
    bool pendingEnd_ = false;
    bool cdata_ = false;
    int depth_ = 0;
};

// The element record for small parts.
struct XmlNode {
    std::string tag;                                         // local name
    std::vector<std::pair<std::string, std::string>> attrs;  // name as written, decoded value
    std::vector<XmlNode> children;
    std::string text;  // own character data and CDATA, not the children's

    const XmlNode* child(std::string_view tag) const noexcept;
    std::vector<const XmlNode*> childrenNamed(std::string_view tag) const;
    const std::string* attr(std::string_view name) const noexcept;
    std::string attrOr(std::string_view name, std::string_view fallback = {}) const;
};

// The document element (the synthetic root when there is none). Never fails on malformed
// XML; throws std::runtime_error(XmlTooMuchData) past the element budget.
inline constexpr std::size_t XmlTreeElementLimit = 1'000'000;
XmlNode parseXml(std::string_view doc, std::size_t maxElements = XmlTreeElementLimit);

// Called right after the scanner returned Start: reads that element and everything inside it
// into a node, leaving the scanner after its end. Lets a streamed part take its small sections
// as trees.
XmlNode readElement(XmlScanner& scanner);

}  // namespace cellora
