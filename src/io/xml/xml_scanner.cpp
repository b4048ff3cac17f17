/*
 * Decodes entities and line ends, resolves namespace prefixes, and turns XML text into Start, End,
 * Text and Eof events, over a whole document or over one that arrives in pieces through a Source.
 * next() drives scan(), which reads one construct at pos_ in doc_ and answers Eof when that
 * construct runs past what is held. next() then calls refill(), which drops what was read, appends
 * more, and lets the scan start again. Start tags pass through readStartTag, which collects
 * attributes as views and resolves prefixes against a stack of bindings that closeScope unwinds at
 * each End. buildTree turns the events into an XmlNode tree for parseXml and readElement, copying
 * names and decoded values before the next event ends the views.
 */
#include "io/xml/xml_scanner.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

#include "core/text.h"

namespace cellora {

namespace {

bool isXmlSpace(char c) noexcept {
    // Exactly the four characters XML counts as white space.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Decodes one entity at raw[0] == '&'; returns the characters consumed, 0 when it is none.
std::size_t decodeEntity(std::string& out, std::string_view raw) {
    const std::size_t semi = raw.find(';', 1);
    // If the ';' is missing, or lies more than 12 characters on, the '&' is not an entity. So a
    // stray '&' never swallows a long run of text up to some far ';'.
    if (semi == std::string_view::npos || semi > 12) return 0;
    const std::string_view body = raw.substr(1, semi - 1);
    if (body == "lt")
        out += '<';
    else if (body == "gt")
        out += '>';
    else if (body == "amp")
        out += '&';
    else if (body == "quot")
        out += '"';
    else if (body == "apos")
        out += '\'';
    else if (body.size() >= 2 && body[0] == '#') {
        // "&#x41;" takes the hex branch and parses "41" in base 16, giving 0x41. "&#65;" parses
        // "65" in base 10 to the same value.
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return 0;
        uint64_t cp = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
        // Trailing non-digits, as in "&#12a;", mean the whole thing is not an entity. A number too
        // large for 64 bits still consumes every digit, but sets an error code and becomes U+FFFD.
        if (end != digits.data() + digits.size()) return 0;
        appendCodePoint(out,
                        ec == std::errc() && cp <= 0x10FFFF ? static_cast<uint32_t>(cp) : 0xFFFD);
    } else {
        return 0;
    }
    // Consumed through the ';'. For "&amp;x" semi is 4, so 5 characters are used.
    return semi + 1;
}

std::string_view localName(std::string_view name) {
    // Splits at the first colon only.
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view prefixOf(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

bool isDeclaration(std::string_view attrName) {
    // "xmlns" declares the default namespace, and "xmlns:p" declares prefix p.
    return attrName == "xmlns" || attrName.starts_with("xmlns:");
}

}  // namespace

XmlNs xmlNamespaceOf(std::string_view uri) noexcept {
    static constexpr std::pair<std::string_view, XmlNs> known[] = {
        {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", XmlNs::Spreadsheet},
        {"http://purl.oclc.org/ooxml/spreadsheetml/main", XmlNs::Spreadsheet},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
         XmlNs::Relationships},
        {"http://purl.oclc.org/ooxml/officeDocument/relationships", XmlNs::Relationships},
        {"http://schemas.openxmlformats.org/package/2006/relationships",
         XmlNs::PackageRelationships},
        {"http://schemas.openxmlformats.org/drawingml/2006/main", XmlNs::Drawing},
        {"http://purl.oclc.org/ooxml/drawingml/main", XmlNs::Drawing},
        {"http://www.w3.org/XML/1998/namespace", XmlNs::Xml},
    };
    // An empty URI, as in xmlns="", takes the default back to no namespace. Transitional and
    // strict URIs of the same vocabulary map to one value.
    if (uri.empty()) return XmlNs::None;
    for (const auto& [name, ns] : known)
        if (uri == name) return ns;
    return XmlNs::Other;
}

void appendXmlLineEnds(std::string& out, std::string_view raw) {
    // "a\r\nb\rc" becomes "a\nb\nc": each CR is written as LF, and an LF right after it is dropped
    // so the pair yields a single LF.
    for (;;) {
        const void* cr = std::memchr(raw.data(), '\r', raw.size());
        if (!cr) {
            out.append(raw);
            return;
        }
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - raw.data());
        out.append(raw.substr(0, at));
        out += '\n';
        raw.remove_prefix(at + 1);
        if (raw.starts_with('\n')) raw.remove_prefix(1);
    }
}

void appendXmlDecoded(std::string& out, std::string_view raw) {
    // One search decides the case up front, so text without a CR is appended as it is. Entities
    // are decoded straight into out, apart from line-end handling, which is why "&#13;" stays a
    // CR.
    const bool lineEnds = std::memchr(raw.data(), '\r', raw.size()) != nullptr;
    auto plain = [&](std::string_view run) {
        if (lineEnds)
            appendXmlLineEnds(out, run);
        else
            out.append(run);
    };
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            plain(raw.substr(i));
            return;
        }
        plain(raw.substr(i, amp - i));
        const std::size_t used = decodeEntity(out, raw.substr(amp));
        if (used == 0) {
            // An unknown entity such as "&foo;" keeps its '&', and the scan resumes right after
            // it, so the entity is copied as written.
            out += '&';
            i = amp + 1;
        } else {
            i = amp + used;
        }
    }
}

std::string xmlDecoded(std::string_view raw) {
    std::string out;
    appendXmlDecoded(out, raw);
    return out;
}

XmlScanner::XmlScanner(std::string_view doc, std::size_t maxElements)
    : doc_(doc), budget_(maxElements) {
    // Room for a typical tag's attributes, so most start tags do not reallocate.
    attrs_.reserve(8);
}

XmlScanner::XmlScanner(Source source, std::size_t maxElements)
    : source_(std::move(source)), budget_(maxElements) {
    attrs_.reserve(8);
}

bool XmlScanner::refill() {
    if (!source_) return false;
    // Everything before pos_ has been read. Erasing it keeps the buffer down to the unfinished
    // construct plus the new pieces.
    buffer_.erase(0, pos_);
    pos_ = 0;
    // What is still held is the start of a construct that did not end in it, and the next scan
    // reads it again from its start: at least as much again is taken first, so that a construct
    // spanning many pieces is read a few times over, not once for every piece.
    const std::size_t want = 2 * buffer_.size() + 1;
    bool more = true;
    while (more && buffer_.size() < want) more = source_(buffer_);
    // Without a source, what is held is all there is, and the next scan treats it as complete.
    if (!more) source_ = nullptr;
    // The check waits for 3 bytes, or for the end of the source, so that a byte-order mark split
    // across pieces is still removed. It runs only once.
    if (!bomChecked_ && (buffer_.size() >= 3 || !source_)) {
        bomChecked_ = true;
        if (std::string_view(buffer_).starts_with("\xEF\xBB\xBF")) buffer_.erase(0, 3);
    }
    // The buffer may have moved, so doc_ is pointed at it again. Every earlier view is now stale.
    doc_ = buffer_;
    // Returns true even when the source has just ended, so next() scans once more with what is
    // held treated as complete.
    return true;
}

// Compares the resolved namespace and the local name, never the prefix, so "x:ref" and "y:ref"
// bound to the same URI both match.
const XmlAttr* XmlScanner::attr(XmlNs ns, std::string_view local) const noexcept {
    for (const XmlAttr& a : attrs_)
        if (a.ns == ns && localName(a.name) == local) return &a;
    return nullptr;
}

XmlNs XmlScanner::lookup(std::string_view prefix) const noexcept {
    if (prefix.empty()) return defaultNs_;
    // Searched from the innermost binding outward, so a redeclared prefix resolves to its nearest
    // declaration. An undeclared "xml" is Xml, and any other undeclared prefix is Other.
    for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b)
        if (b->prefix == prefix) return b->ns;
    return prefix == "xml" ? XmlNs::Xml : XmlNs::Other;
}

void XmlScanner::declare() {
    // Runs before scan increments depth_, so the element being started sits at depth_ + 1. That
    // depth is what closeScope later compares against.
    const int depth = depth_ + 1;
    for (const XmlAttr& a : attrs_) {
        if (!isDeclaration(a.name)) continue;
        // "xmlns" is 5 characters long and gives the empty prefix. "xmlns:p" gives the text after
        // the colon.
        const std::string_view prefix = a.name.size() > 5 ? a.name.substr(6) : std::string_view();
        const XmlNs ns = xmlNamespaceOf(xmlDecoded(a.raw));
        bindings_.push_back(Binding{std::string(prefix), ns, depth});
        // The new default takes effect at once, so the declaring element and its children are in
        // it.
        if (prefix.empty()) defaultNs_ = ns;
    }
}

void XmlScanner::closeScope() noexcept {
    bool defaultChanged = false;
    // Called while depth_ still counts the element being left. Bindings at that depth or deeper
    // are its own and are dropped.
    while (!bindings_.empty() && bindings_.back().depth >= depth_) {
        defaultChanged = defaultChanged || bindings_.back().prefix.empty();
        bindings_.pop_back();
    }
    if (!defaultChanged) return;
    // The default is restored from the innermost default binding still in scope, or to None when
    // there is none.
    defaultNs_ = XmlNs::None;
    for (auto b = bindings_.rbegin(); b != bindings_.rend(); ++b) {
        if (b->prefix.empty()) {
            defaultNs_ = b->ns;
            break;
        }
    }
}

std::optional<std::string> XmlScanner::attrValue(std::string_view name) const {
    const XmlAttr* a = attr(name);
    if (!a) return std::nullopt;
    // A decoded copy, so it outlives the scanner's views.
    return a->value();
}

XmlScanner::Event XmlScanner::next() {
    // A self-closing element's End is handed out on the call after its Start, without reading
    // anything.
    if (pendingEnd_) {
        pendingEnd_ = false;
        closeScope();
        --depth_;
        return Event::End;
    }
    // An incomplete construct at the end of what is held waits for the next piece; with no
    // piece left it ends the document, as it always has.
    for (;;) {
        const Event e = scan();
        if (e != Event::Eof) return e;
        // Eof from scan may only mean the last construct is incomplete, so more is fetched and the
        // scan retried. Once nothing is left, pos_ goes to the end, so later calls return Eof too.
        if (!refill()) {
            pos_ = doc_.size();
            return e;
        }
    }
}

XmlScanner::Event XmlScanner::scan() {
    const std::size_t n = doc_.size();
    while (pos_ < n) {
        if (doc_[pos_] != '<') {
            const void* lt = std::memchr(doc_.data() + pos_, '<', n - pos_);
            // Text running to the end may go on in the next piece; splitting it there could cut
            // an entity in two.
            if (!lt && source_) return Event::Eof;
            const std::size_t end = lt ? static_cast<const char*>(lt) - doc_.data() : n;
            text_ = doc_.substr(pos_, end - pos_);
            cdata_ = false;
            pos_ = end;
            return Event::Text;
        }
        const std::string_view rest = doc_.substr(pos_);
        if (rest.starts_with("<!--")) {
            const std::size_t end = rest.find("-->", 4);
            // An unterminated comment yields Eof: with a source it is retried after refill, and
            // without one it ends the document.
            if (end == std::string_view::npos) return Event::Eof;
            pos_ += end + 3;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            const std::size_t end = rest.find("]]>", 9);
            if (end == std::string_view::npos) return Event::Eof;
            // Raw content. cdata_ makes appendText skip entity decoding and normalise only the
            // line ends.
            text_ = rest.substr(9, end - 9);
            cdata_ = true;
            pos_ += end + 3;
            return Event::Text;
        }
        // Too short to tell which construct this is: wait for more.
        if (source_ && rest.size() < 9) return Event::Eof;
        // Declarations, processing instructions and DOCTYPE are skipped up to the first '>'.
        if (rest.starts_with("<?") || rest.starts_with("<!")) {
            const std::size_t end = rest.find('>');
            if (end == std::string_view::npos) return Event::Eof;
            pos_ += end + 1;
            continue;
        }
        if (rest.starts_with("</")) {
            const std::size_t end = rest.find('>');
            if (end == std::string_view::npos) return Event::Eof;
            pos_ += end + 1;
            // An end tag with nothing open is consumed and ignored.
            if (depth_ == 0) continue;  // the synthetic root is never closed
            std::string_view tag = rest.substr(2, end - 2);
            std::size_t stop = 0;
            while (stop < tag.size() && !isXmlSpace(tag[stop])) ++stop;
            name_ = localName(tag.substr(0, stop));
            closeScope();
            --depth_;
            return Event::End;
        }
        // A start tag ends at the first '>' outside quotes.
        std::size_t i = 1;
        char quote = 0;
        for (; i < rest.size(); ++i) {
            const char c = rest[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (i >= rest.size()) return Event::Eof;
        readStartTag(i);
        pos_ += i + 1;
        // Checked on each start tag. With maxElements 2, the third start tag throws.
        if (budget_ == 0) throw std::runtime_error(std::string(XmlTooMuchData));
        --budget_;
        ++depth_;
        pendingEnd_ = selfClosing_;
        return Event::Start;
    }
    return Event::Eof;
}

std::optional<std::string_view> XmlScanner::takeSimpleChild(std::string_view local) {
    // The child has no prefix, so it belongs to defaultNs_, which must be a vocabulary the reader
    // reads. budget_ must still cover the child's start tag.
    if (pendingEnd_ || budget_ == 0 || !readsElementsOf(defaultNs_)) return std::nullopt;
    const std::string_view rest = doc_.substr(pos_);
    const std::size_t n = local.size();
    // "<local>"
    if (rest.size() < n + 2 || rest[0] != '<' || rest.compare(1, n, local) != 0 ||
        rest[n + 1] != '>')
        return std::nullopt;
    const std::size_t textStart = n + 2;
    const void* lt = std::memchr(rest.data() + textStart, '<', rest.size() - textStart);
    if (!lt) return std::nullopt;  // the text may go on in the next piece
    const std::size_t textEnd =
        static_cast<std::size_t>(static_cast<const char*>(lt) - rest.data());
    const std::string_view text = rest.substr(textStart, textEnd - textStart);
    for (const char c : text)
        if (c == '&' || c == '\r') return std::nullopt;
    // "</local>", then the element's own end tag at once.
    std::string_view after = rest.substr(textEnd);
    // after[0] is the '<' that memchr found. The check is for "</local>".
    if (after.size() < n + 3 || after[1] != '/' || after.compare(2, n, local) != 0 ||
        after[n + 2] != '>')
        return std::nullopt;
    after.remove_prefix(n + 3);
    // The parent's end tag must follow at once, with no text between.
    if (!after.starts_with("</")) return std::nullopt;
    const std::size_t gt = after.find('>');
    if (gt == std::string_view::npos) return std::nullopt;
    std::string_view tag = after.substr(2, gt - 2);
    std::size_t stop = 0;
    while (stop < tag.size() && !isXmlSpace(tag[stop])) ++stop;
    // Counts the child's start tag as next() would. The parent's own was counted when it started,
    // and budget_ > 0 was checked above.
    --budget_;  // the child's start tag
    // Skips the text, the "</local>" of n + 3 characters, and the parent's end tag of gt + 1
    // characters.
    pos_ += textEnd + n + 3 + gt + 1;
    name_ = localName(tag.substr(0, stop));
    // Done as for the parent's End. The child had no attributes, so it added no bindings of its
    // own.
    closeScope();
    --depth_;
    return text;
}

void XmlScanner::readStartTag(std::size_t tagEnd) {
    // tagEnd is the offset of the closing '>' from the '<', so tag excludes both.
    std::string_view tag = doc_.substr(pos_ + 1, tagEnd - 1);
    selfClosing_ = !tag.empty() && tag.back() == '/';
    if (selfClosing_) tag.remove_suffix(1);
    std::size_t i = 0, colon = std::string_view::npos;
    // The name runs to white space or '/'. Its first colon separates the prefix.
    for (; i < tag.size() && !isXmlSpace(tag[i]) && tag[i] != '/'; ++i)
        if (tag[i] == ':' && colon == std::string_view::npos) colon = i;
    name_ =
        colon == std::string_view::npos ? tag.substr(0, i) : tag.substr(colon + 1, i - colon - 1);
    prefix_ = colon == std::string_view::npos ? std::string_view() : tag.substr(0, colon);
    attrs_.clear();
    // Most tags declare nothing and carry no prefixed attribute: then nothing more is resolved.
    bool declares = false, prefixed = false;
    const std::size_t n = tag.size();
    while (i < n) {
        while (i < n && (isXmlSpace(tag[i]) || tag[i] == '/')) ++i;
        const std::size_t nameStart = i;
        bool hasColon = false;
        for (; i < n && !isXmlSpace(tag[i]) && tag[i] != '=' && tag[i] != '/'; ++i)
            hasColon = hasColon || tag[i] == ':';
        const std::string_view attrName = tag.substr(nameStart, i - nameStart);
        while (i < n && isXmlSpace(tag[i])) ++i;
        // For <a b c="1">, "b" has no '=' and is dropped, and the loop goes on to read "c".
        if (i >= n || tag[i] != '=') continue;  // an attribute without a value is dropped
        ++i;
        while (i < n && isXmlSpace(tag[i])) ++i;
        if (i >= n) break;
        std::string_view value;
        if (tag[i] == '"' || tag[i] == '\'') {
            const char q = tag[i];
            const std::size_t close = tag.find(q, i + 1);
            // An unclosed quote makes the value run to the end of the tag.
            const std::size_t end = close == std::string_view::npos ? n : close;
            value = tag.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const std::size_t start = i;
            while (i < n && !isXmlSpace(tag[i])) ++i;
            value = tag.substr(start, i - start);
        }
        if (attrName.empty()) continue;
        const bool declaration = isDeclaration(attrName);
        declares = declares || declaration;
        prefixed = prefixed || (hasColon && !declaration);
        // Declarations get Other, so the prefix pass below, which looks only at None, skips them.
        // Every other attribute stays None until resolved.
        attrs_.push_back(XmlAttr{attrName, value, declaration ? XmlNs::Other : XmlNs::None});
    }
    // Declarations go in before the lookup, so in <x:a xmlns:x="..."> the element's own prefix
    // resolves through its own declaration.
    if (declares) declare();
    ns_ = lookup(prefix_);
    // Unprefixed attributes stay None: a default namespace does not apply to attributes.
    if (prefixed)
        for (XmlAttr& a : attrs_)
            if (a.ns == XmlNs::None && a.name.find(':') != std::string_view::npos)
                a.ns = lookup(prefixOf(a.name));
}

const XmlNode* XmlNode::child(std::string_view name) const noexcept {
    // Returns the first match only. An element of an extension namespace with the same local name
    // is passed over.
    for (const XmlNode& c : children)
        if (c.tag == name && readsElementsOf(c.ns)) return &c;
    return nullptr;
}

std::vector<const XmlNode*> XmlNode::childrenNamed(std::string_view name) const {
    std::vector<const XmlNode*> out;
    for (const XmlNode& c : children)
        if (c.tag == name && readsElementsOf(c.ns)) out.push_back(&c);
    return out;
}

const std::string* XmlNode::attr(std::string_view name) const noexcept {
    for (const XmlNodeAttr& a : attrs)
        if (a.ns == XmlNs::None && a.name == name) return &a.value;
    return nullptr;
}

const std::string* XmlNode::attr(XmlNs ns, std::string_view local) const noexcept {
    for (const XmlNodeAttr& a : attrs)
        if (a.ns == ns && localName(a.name) == local) return &a.value;
    return nullptr;
}

std::string XmlNode::attrOr(std::string_view name, std::string_view fallback) const {
    const std::string* v = attr(name);
    return v ? *v : std::string(fallback);
}

namespace {

void startNode(const XmlScanner& sc, XmlNode& node) {
    // Copies into owned strings, because the scanner's views end at the next call to next().
    node.tag = sc.name();
    node.ns = sc.ns();
    for (const XmlAttr& a : sc.attrs())
        node.attrs.push_back(XmlNodeAttr{std::string(a.name), a.ns, a.value()});
}

// Builds under `top` until the scanner closes the element at depth `stopDepth` (or the end).
void buildTree(XmlScanner& sc, XmlNode& top, int stopDepth) {
    // Pointers stay valid: a node's children only grow while it is the innermost open element,
    // and each open element sits in its parent's list, which is not growing meanwhile.
    std::vector<XmlNode*> stack{&top};
    // Elements nested deeper than the limit are left out, with their text: no part the reader
    // reads nests so deep, and a node's destructor goes down its children recursively.
    std::size_t skipped = 0;
    for (;;) {
        switch (sc.next()) {
            case XmlScanner::Event::Start: {
                // Once skipping starts, every nested Start adds to skipped. Ends pay those back
                // before the stack pops again, so the tree never goes deeper than the limit.
                if (skipped > 0 || stack.size() >= XmlTreeDepthLimit) {
                    ++skipped;
                    break;
                }
                XmlNode& node = stack.back()->children.emplace_back();
                startNode(sc, node);
                stack.push_back(&node);
                break;
            }
            case XmlScanner::Event::End:
                if (skipped > 0) {
                    --skipped;
                } else if (stack.size() > 1) {
                    stack.pop_back();
                }
                // For readElement, stopDepth is the element's own depth, so its End, which lowers
                // depth by one, returns. parseXml passes 0, and depth never drops below that, so
                // it runs to Eof.
                if (sc.depth() < stopDepth) return;
                break;
            case XmlScanner::Event::Text:
                // Text goes to the innermost node kept. Text inside skipped elements is dropped.
                if (skipped == 0) sc.appendText(stack.back()->text);
                break;
            case XmlScanner::Event::Eof:
                return;
        }
    }
}

}  // namespace

XmlNode readElement(XmlScanner& sc) {
    XmlNode node;
    startNode(sc, node);
    // For a self-closing element, the first next() returns its pending End, and the node comes
    // back with no children.
    buildTree(sc, node, sc.depth());
    return node;
}

XmlNode parseXml(std::string_view doc, std::size_t maxElements) {
    // The view constructor does not skip a byte-order mark, as refill does for pieced input, so it
    // is removed here.
    if (doc.starts_with("\xEF\xBB\xBF")) doc.remove_prefix(3);
    XmlNode root;
    XmlScanner sc(doc, maxElements);
    buildTree(sc, root, 0);
    // With no element, the empty synthetic root is returned. Otherwise only the first top-level
    // element is, and text outside it is lost.
    if (root.children.empty()) return root;
    return std::move(root.children.front());
}

}  // namespace cellora
