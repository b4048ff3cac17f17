#include "io/xml/xml_scanner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace cellora {
namespace {

// A compact picture of a tree: tag[attr=value,...](text){children}.
std::string show(const XmlNode& n) {
    std::string out = n.tag;
    if (!n.attrs.empty()) {
        out += '[';
        for (std::size_t i = 0; i < n.attrs.size(); ++i)
            out += (i ? "," : "") + n.attrs[i].name + "=" + n.attrs[i].value;
        out += ']';
    }
    if (!n.text.empty()) out += "(" + n.text + ")";
    if (!n.children.empty()) {
        out += '{';
        for (const XmlNode& c : n.children) out += show(c) + ";";
        out += '}';
    }
    return out;
}

TEST(XmlScanner, ParsesTolerantly) {
    const struct {
        const char* xml;
        const char* tree;
    } cases[] = {
        {"<?xml version=\"1.0\"?><a x=\"1\" y='2'>hi<b/>there</a>", "a[x=1,y=2](hithere){b;}"},
        {"<x:root xmlns:x=\"u\"><x:c r:id = \"r1\"/></x:root>", "root[xmlns:x=u]{c[r:id=r1];}"},
        {"<a>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#xD800;&#x110000;&bogus;&</a>",
         "a(<>&\"'AB\xEF\xBF\xBD\xEF\xBF\xBD&bogus;&)"},
        {"<a t=\"x &amp; y\"><![CDATA[<raw>&amp;]]><!-- <b/> --></a>", "a[t=x & y](<raw>&amp;)"},
        {"<a v=\"p>q\">z</a>", "a[v=p>q](z)"},
        // Any end tag closes the innermost element; the root is never closed.
        {"<a><b>1</c>2</a></a></a><d/>", "a(2){b(1);}"},
        {"<a><b>unterminated <!-- comment", "a{b(unterminated );}"},
        {"<a><b attr=\"never closed", "a"},
        {"", ""},
        {"just text", "(just text)"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(parseXml(c.xml)), c.tree) << c.xml;
}

constexpr const char* Main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* Rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* X14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";

// Prefixes mean what the declarations in scope bind them to, whatever letters a writer chose.
TEST(XmlScanner, ResolvesPrefixesThroughDeclarations) {
    const std::string doc = std::string("<w:workbook xmlns:w=\"") + Main + "\" xmlns:ns=\"" + Rels +
                            "\" xmlns:r=\"urn:not-relationships\"><w:sheets>"
                            "<w:sheet name=\"A\" ns:id=\"rId3\" r:id=\"rIdX\"/>"
                            "<x14:sheet xmlns:x14=\"" +
                            X14 +
                            "\" name=\"B\"/>"
                            "<sheet name=\"C\"/>"
                            "<w:sheet xmlns:w=\"urn:other\" name=\"D\"/>"
                            "<w:sheet name=\"E\" id=\"plain\"/>"
                            "</w:sheets></w:workbook>";
    const XmlNode root = parseXml(doc);
    EXPECT_EQ(root.tag, "workbook");
    EXPECT_EQ(root.ns, XmlNs::Spreadsheet);
    const XmlNode* sheets = root.child("sheets");
    ASSERT_NE(sheets, nullptr);
    std::string names;
    for (const XmlNode* s : sheets->childrenNamed("sheet")) names += s->attrOr("name");
    // "C" has no prefix and no default namespace is declared: no namespace, still read.
    EXPECT_EQ(names, "ACE");
    const XmlNode& a = sheets->children[0];
    ASSERT_NE(a.attr(XmlNs::Relationships, "id"), nullptr);
    EXPECT_EQ(*a.attr(XmlNs::Relationships, "id"), "rId3");
    EXPECT_EQ(a.attr("id"), nullptr);
    EXPECT_EQ(sheets->children[1].ns, XmlNs::Other);
    EXPECT_EQ(sheets->children[3].ns, XmlNs::Other);
    EXPECT_EQ(*sheets->children[4].attr("id"), "plain");
    EXPECT_EQ(sheets->children[4].attr(XmlNs::Relationships, "id"), nullptr);
}

// A declaration lasts until its element closes, empty elements included.
TEST(XmlScanner, DeclarationsGoOutOfScope) {
    const std::string doc = std::string("<a xmlns=\"") + Main + "\"><b xmlns=\"" + X14 +
                            "\"><c/></b><d xmlns=\"urn:x\"/><e/><p:f xmlns:p=\"" + Main +
                            "\"/><p:g/></a>";
    XmlScanner sc(doc, 100);
    std::string seen;
    for (auto e = sc.next(); e != XmlScanner::Event::Eof; e = sc.next())
        if (e == XmlScanner::Event::Start)
            seen += std::string(sc.name()) + (sc.is(sc.name()) ? "+ " : "- ");
    EXPECT_EQ(seen, "a+ b- c- d- e+ f+ g- ");
}

// CR LF and a lone CR read as LF in text, CDATA and attribute values; "&#13;" keeps its CR.
TEST(XmlScanner, NormalisesLineEnds) {
    const XmlNode n =
        parseXml("<a t=\"1\r\n2\r3&#13;\">x\r\ny\rz&#13;\nw<![CDATA[p\r\nq\r]]>\r</a>");
    EXPECT_EQ(n.attrOr("t"), "1\n2\n3\r");
    EXPECT_EQ(n.text, "x\ny\nz\r\nwp\nq\n\n");
}

TEST(XmlScanner, StreamsEventsWithDepth) {
    XmlScanner sc("<a><b k=\"v\"/>t</a>", 100);
    using E = XmlScanner::Event;
    EXPECT_EQ(sc.next(), E::Start);
    EXPECT_EQ(sc.depth(), 1);
    EXPECT_EQ(sc.next(), E::Start);
    EXPECT_EQ(sc.name(), "b");
    EXPECT_EQ(sc.attrValue("k"), "v");
    EXPECT_EQ(sc.depth(), 2);
    EXPECT_EQ(sc.next(), E::End);  // the empty element closes at once
    EXPECT_EQ(sc.depth(), 1);
    EXPECT_EQ(sc.next(), E::Text);
    EXPECT_EQ(sc.rawText(), "t");
    EXPECT_EQ(sc.next(), E::End);
    EXPECT_EQ(sc.next(), E::Eof);
}

// Every event with what it carries, one per line.
std::string trace(XmlScanner& sc) {
    std::string out;
    for (;;) {
        switch (sc.next()) {
            case XmlScanner::Event::Start:
                out.append("S").append(std::to_string(sc.depth())).append(" ").append(sc.name());
                out.append(" ns").append(std::to_string(static_cast<int>(sc.ns())));
                for (const XmlAttr& a : sc.attrs())
                    out.append(" ").append(a.name).append("=").append(a.value());
                break;
            case XmlScanner::Event::End:
                out.append("E").append(std::to_string(sc.depth())).append(" ").append(sc.name());
                break;
            case XmlScanner::Event::Text:
                out.append("T ");
                sc.appendText(out);
                break;
            case XmlScanner::Event::Eof:
                return out;
        }
        out += "\n";
    }
}

// A document that arrives in pieces gives the events of the whole, wherever the pieces break:
// inside names, attribute values, entities, comments and CDATA, and with a byte-order mark.
TEST(XmlScanner, PiecesGiveTheEventsOfTheWhole) {
    const std::string docs[] = {
        "<?xml version=\"1.0\"?><!-- opening --><x:a x=\"1>2\" y='q'><b/>t&amp;u"
        "<![CDATA[<raw>&amp;]]><c k=\"v w\">  text &#65;&#x42; </c><!-- mid --></x:a>",
        "<a><b>1</c>2</a></a></a><d/>",
        "<a><b>unterminated <!-- comment",
        "<a><b attr=\"never closed",
        "just text &lt;",
        "<a k=\"1\r\n2\">x\r\ny\rz&#13;<![CDATA[\r\n]]>\r\n</a>",
        "<a xmlns:p=\"urn:p\"><p:b xmlns=\"urn:q\"><c/></p:b><d/></a>",
        "",
    };
    for (const std::string& doc : docs) {
        XmlScanner whole(doc, 1000);
        const std::string expected = trace(whole);
        for (std::size_t piece = 1; piece <= 12; ++piece) {
            const std::string marked = "\xEF\xBB\xBF" + doc;
            std::size_t pos = 0;
            XmlScanner pieces(
                [&](std::string& buffer) {
                    if (pos >= marked.size()) return false;
                    buffer.append(marked, pos, piece);
                    pos += piece;
                    return true;
                },
                1000);
            EXPECT_EQ(trace(pieces), expected) << doc << " in pieces of " << piece;
        }
    }
}

// A construct longer than the pieces it arrives in is read again only a few times, not once for
// every piece: each of these megabytes in pieces of seven bytes would otherwise be read some
// 150,000 times over, and the test would run for minutes instead of milliseconds.
TEST(XmlScanner, LongConstructsInSmallPiecesAreNotReadAgainForEveryPiece) {
    const std::string mb(1 << 20, 'x');
    const std::string doc = "<a><!--" + mb + "--><![CDATA[" + mb + "]]><b k=\"" + mb + "\">" + mb +
                            "</b><?pi " + mb + "?><c/></a>";
    XmlScanner whole(doc, 1000);
    const std::string expected = trace(whole);
    std::size_t pos = 0;
    XmlScanner pieces(
        [&](std::string& buffer) {
            if (pos >= doc.size()) return false;
            buffer.append(doc, pos, 7);
            pos += 7;
            return true;
        },
        1000);
    EXPECT_EQ(trace(pieces), expected);
    EXPECT_GT(expected.size(), 3 * mb.size());  // the text, the CDATA and the attribute
}

// The shortcut for a cell holding only its value reads what the walk of events reads: the same
// value text and the same events after it, whole or in pieces; it declines every other shape,
// leaving the scanner where it was.
TEST(XmlScanner, SimpleChildReadsWhatTheWalkReads) {
    const struct {
        const char* body;  // inside <c>...</c>
        bool taken;
        const char* value;
    } cases[] = {
        {"<v>1.5</v>", true, "1.5"},
        {"<v></v>", true, ""},
        {"<v>label 7</v>", true, "label 7"},
        {"<v>a&amp;b</v>", false, "a&b"},
        {"<v>1\r\n</v>", false, "1\n"},
        {"<v t=\"x\">2</v>", false, "2"},
        {"<v >2</v>", false, "2"},
        {"<x:v xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">3</x:v>",
         false, "3"},
        {"<v>4</v><f>A1</f>", false, "4"},
        {"<f>A1</f><v>5</v>", false, "5"},
        {"<v>6</v> ", false, "6"},
        {"<vv>7</vv>", false, ""},
        {"<v>8<b/></v>", false, "8"},
    };
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    for (const auto& c : cases) {
        const std::string doc = "<sheetData xmlns=\"" + ns + "\"><c r=\"A1\">" + c.body +
                                "</c><c><v>after</v></c><c/></sheetData>";
        for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
            std::size_t pos = 0;
            XmlScanner sc = piece == 0 ? XmlScanner(doc, 100)
                                       : XmlScanner(
                                             [&](std::string& buffer) {
                                                 if (pos >= doc.size()) return false;
                                                 buffer.append(doc, pos, piece);
                                                 pos += piece;
                                                 return true;
                                             },
                                             100);
            std::vector<std::string> values;
            int shortcuts = 0;
            // Each cell's value, by the shortcut where it applies and by the walk otherwise.
            for (XmlScanner::Event e; (e = sc.next()) != XmlScanner::Event::Eof;) {
                if (e != XmlScanner::Event::Start || !sc.is("c")) continue;
                ASSERT_EQ(sc.depth(), 2) << c.body;
                if (const auto v = sc.takeSimpleChild("v")) {
                    values.emplace_back(*v);
                    ++shortcuts;
                    EXPECT_EQ(sc.depth(), 1) << c.body;
                    continue;
                }
                std::string v;
                for (XmlScanner::Event f; (f = sc.next()) != XmlScanner::Event::Eof;) {
                    if (f == XmlScanner::Event::End && sc.depth() < 2) break;
                    if (f == XmlScanner::Event::Start && sc.is("v")) {
                        for (XmlScanner::Event g; (g = sc.next()) != XmlScanner::Event::Eof;) {
                            if (g == XmlScanner::Event::End && sc.depth() < 3) break;
                            if (g == XmlScanner::Event::Text && sc.depth() == 3) sc.appendText(v);
                        }
                        EXPECT_EQ(sc.depth(), 2) << c.body;
                    }
                }
                values.push_back(v);
            }
            const std::vector<std::string> want = {c.value, "after", ""};
            EXPECT_EQ(values, want) << c.body << " in pieces of " << piece;
            if (piece == 0) {
                EXPECT_EQ(shortcuts, c.taken ? 2 : 1) << c.body;
            }
        }
    }
}

TEST(XmlScanner, ElementBudgetStopsHugeParts) {
    std::string many = "<r>";
    for (int i = 0; i < 1000; ++i) many += "<a/>";
    many += "</r>";
    EXPECT_EQ(parseXml(many, 1001).children.size(), 1000u);
    try {
        parseXml(many, 1000);
        FAIL() << "the budget was not enforced";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), XmlTooMuchData);
    }
}

TEST(XmlScanner, MutatedDocumentsNeverCrash) {
    const std::string base =
        "<?xml version=\"1.0\"?><w:a xmlns:w=\"u\" q='1'><b c=\"&amp;&#x41;\">t<![CDATA[x]]>"
        "</b><!-- c --><d/></w:a>";
    const std::string alphabet = "<>/!?-[]&#;'\"= ax";
    uint32_t seed = 7;
    auto rnd = [&] { return seed = seed * 1664525 + 1013904223; };
    for (int round = 0; round < 5000; ++round) {
        std::string doc = base;
        for (int k = 0; k < 4; ++k) doc[rnd() % doc.size()] = alphabet[rnd() % alphabet.size()];
        doc.resize(rnd() % (doc.size() + 1));
        parseXml(doc);  // never throws below the budget
    }
}

}  // namespace
}  // namespace cellora
