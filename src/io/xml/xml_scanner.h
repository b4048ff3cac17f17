#pragma once
// A tolerant pull scanner over the UTF-8 bytes of an XML part, and a small element tree built
// with it for the parts that stay small (workbook, styles, theme, relationships, notes).
//
// Tolerance, deliberately: malformed markup never fails. Any "</...>" closes the innermost open
// element whatever name it carries; an unterminated construct ends the document; unknown
// entities are left as written; a prefix nothing declares names a namespace of its own. Not
// supported: DTDs and their entities, encodings other than UTF-8.
//
// Names are matched by namespace and local name, never by the prefix a writer chose: prefixes
// are resolved through the xmlns declarations in scope. Elements of extension namespaces (x14,
// xm, x15, mc...) share local names with SpreadsheetML ones ("cfRule", "sqref",
// "dataValidation") and must never be taken for them.
//
// Line ends are normalised as XML asks: a literal CR LF or lone CR in text and attribute values
// reads as LF, while a CR written as "&#13;" stays.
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
// numeric reference to a surrogate or past U+10FFFF becomes U+FFFD. Literal CR LF pairs and lone
// CRs become LF; a CR from a character reference stays.
void appendXmlDecoded(std::string& out, std::string_view raw);
std::string xmlDecoded(std::string_view raw);
// Appends character data that holds no entities (a CDATA section), line ends normalised.
void appendXmlLineEnds(std::string& out, std::string_view raw);

// The namespaces the reader tells apart. The transitional and strict names of each vocabulary
// are one namespace here; every namespace the reader does not read is Other.
enum class XmlNs : uint8_t {
    None,                  // no namespace: no prefix and no default declared
    Spreadsheet,           // SpreadsheetML main
    Relationships,         // office-document relationships (r:id)
    PackageRelationships,  // the package's relationship parts
    Drawing,               // DrawingML main (the theme)
    Xml,                   // the xml: prefix
    Other,
};
XmlNs xmlNamespaceOf(std::string_view uri) noexcept;
// The vocabularies whose elements the reader looks up by local name: SpreadsheetML, DrawingML,
// package relationships, and elements in no namespace at all (hand-written parts).
constexpr bool readsElementsOf(XmlNs ns) noexcept {
    return ns == XmlNs::None || ns == XmlNs::Spreadsheet || ns == XmlNs::PackageRelationships ||
           ns == XmlNs::Drawing;
}

struct XmlAttr {
    std::string_view name;   // as written, prefix included
    std::string_view raw;    // not yet entity-decoded
    XmlNs ns = XmlNs::None;  // an attribute without a prefix has no namespace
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
    // Start: the element's namespace.
    XmlNs ns() const noexcept { return ns_; }
    // Start: the element has this local name in a vocabulary the reader reads.
    bool is(std::string_view local) const noexcept {
        return name_ == local && readsElementsOf(ns_);
    }
    bool selfClosing() const noexcept { return selfClosing_; }
    const std::vector<XmlAttr>& attrs() const noexcept { return attrs_; }
    // An attribute without a prefix. Inline: a worksheet asks two or three of these a cell.
    const XmlAttr* attr(std::string_view name) const noexcept {
        for (const XmlAttr& a : attrs_)
            if (a.ns == XmlNs::None && a.name == name) return &a;
        return nullptr;
    }
    // An attribute of a namespace, by its local name.
    const XmlAttr* attr(XmlNs ns, std::string_view local) const noexcept;
    // The decoded value, or nothing when the attribute is absent.
    std::optional<std::string> attrValue(std::string_view name) const;

    // Text: the raw run (character data or a CDATA section's content).
    std::string_view rawText() const noexcept { return text_; }
    void appendText(std::string& out) const {
        if (cdata_)
            appendXmlLineEnds(out, text_);
        else
            appendXmlDecoded(out, text_);
    }
    // Called right after a Start: when the element holds nothing but one child `<local>`,
    // unprefixed and without attributes, whose content is plain character data (no markup, no
    // entity, no CR), and then ends, the whole element is read as next() would read it through
    // its End, and the child's text is returned, valid until the next call. Otherwise nothing
    // is read. The shortcut of a worksheet's `<c><v>1.5</v></c>`.
    std::optional<std::string_view> takeSimpleChild(std::string_view local);
    // Open elements after the event: 1 just after the document element's Start, 0 after its End.
    int depth() const noexcept { return depth_; }

  private:
    // One event from what is held; Eof also when a construct runs past its end.
    Event scan();
    void readStartTag(std::size_t tagEnd);
    // The declarations made on the element at depth_ + 1 go into scope.
    void declare();
    XmlNs lookup(std::string_view prefix) const noexcept;
    // Leaving the element at depth_ takes its declarations out of scope.
    void closeScope() noexcept;
    // Drops what has been read and appends the next piece; false when the source is done.
    bool refill();

    struct Binding {
        std::string prefix;  // empty for the default namespace
        XmlNs ns;
        int depth;  // of the element that declared it
    };
    std::vector<Binding> bindings_;
    XmlNs defaultNs_ = XmlNs::None;
    XmlNs ns_ = XmlNs::None;
    std::string_view prefix_;  // of the element just started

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

struct XmlNodeAttr {
    std::string name;  // as written, prefix included
    XmlNs ns = XmlNs::None;
    std::string value;  // decoded
};

// The element record for small parts. Look-ups by local name find only elements of the
// vocabularies the reader reads (readsElementsOf) and only attributes without a prefix, unless
// a namespace is named.
struct XmlNode {
    std::string tag;  // local name
    XmlNs ns = XmlNs::None;
    std::vector<XmlNodeAttr> attrs;
    std::vector<XmlNode> children;
    std::string text;  // own character data and CDATA, not the children's

    const XmlNode* child(std::string_view tag) const noexcept;
    std::vector<const XmlNode*> childrenNamed(std::string_view tag) const;
    const std::string* attr(std::string_view name) const noexcept;
    const std::string* attr(XmlNs ns, std::string_view local) const noexcept;
    std::string attrOr(std::string_view name, std::string_view fallback = {}) const;
};

// The document element (the synthetic root when there is none). Never fails on malformed
// XML; throws std::runtime_error(XmlTooMuchData) past the element budget.
inline constexpr std::size_t XmlTreeElementLimit = 1'000'000;
// Levels of elements a tree keeps, the document element being the first; deeper ones are left
// out of it.
inline constexpr std::size_t XmlTreeDepthLimit = 256;
XmlNode parseXml(std::string_view doc, std::size_t maxElements = XmlTreeElementLimit);

// Called right after the scanner returned Start: reads that element and everything inside it
// into a node, leaving the scanner after its end. Lets a streamed part take its small sections
// as trees.
XmlNode readElement(XmlScanner& scanner);

}  // namespace cellora
