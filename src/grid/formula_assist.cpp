/*
 * Analyses formula text for the cell editor without touching cells. Each function handles only
 * text starting with "=", and the token-based ones go through tokensOf, which tokenizes what
 * follows the "=" and shifts positions onto the full text. From tokens it colours references,
 * finds the call enclosing the caret for the hint, and cycles dollar signs for F4; suggestions and
 * the pointing check scan characters around the caret. Registry functions are copied and sorted
 * once, on first use.
 */
#include "grid/formula_assist.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <unordered_map>

#include "formula/registry.h"
#include "formula/tokenizer.h"

namespace cellora {

namespace {

// clang-format off
constexpr std::array<QRgb, 8> Palette = {
    0x2e75b6, 0x548235, 0x7030a0, 0xc00000, 0xc55a11, 0x00859b, 0xbf8f00, 0x6b6b6b};
// clang-format on

bool isFormula(const QString& text) {
    return text.startsWith(u'=');
}

// The tokens of the formula after its "=", with positions moved onto the whole text.
std::vector<FormulaToken> tokensOf(const QString& text) {
    std::vector<FormulaToken> tokens =
        tokenizeFormula(QStringView(text).mid(1).toString().toStdU16String());
    for (FormulaToken& t : tokens) {
        // The tokenizer saw the text without its "=", so each position is one short.
        ++t.start;
        ++t.end;
    }
    return tokens;
}

bool isWordChar(QChar ch) {
    return ch.isLetterOrNumber() || ch == u'_' || ch == u'.';
}

// The part of a reference token after its sheet prefix.
qsizetype refPartStart(const FormulaToken& t) {
    const auto bang = t.text.rfind(u'!');
    return bang == std::u16string::npos ? 0 : qsizetype(bang) + 1;
}

Rect rectOf(const RangeRef& range) {
    const RefEndpoint& a = range.a;
    const RefEndpoint& b = range.b ? *range.b : range.a;
    return makeRect(a.r, a.c, b.r, b.c);
}

// ‘A1’, ‘$A$1’, ‘A$1’, ‘$A1’ and back: one step of the cycle for one cell part, or the part as it
// is when it is not a cell (a whole column or row).
QString cycleCellPart(const QString& part) {
    static const QRegularExpression cell(QStringLiteral("^(\\$?)([A-Za-z]+)(\\$?)([0-9]+)$"));
    const auto m = cell.match(part);
    if (!m.hasMatch()) return part;
    const bool absC = !m.captured(1).isEmpty(), absR = !m.captured(3).isEmpty();
    bool nextC = false, nextR = false;
    // The cycle runs A1 → $A$1 → A$1 → $A1 → A1.
    if (!absC && !absR) {
        nextC = nextR = true;
    } else if (absC && absR) {
        nextR = true;
    } else if (absR) {
        nextC = true;
    }
    return (nextC ? QStringLiteral("$") : QString()) + m.captured(2) +
           (nextR ? QStringLiteral("$") : QString()) + m.captured(4);
}

// One to three letters followed by digits: a cell reference rather than a name.
bool looksLikeCell(const QString& upper) {
    static const QRegularExpression cell(QStringLiteral("^[A-Z]{1,3}[0-9]+$"));
    return cell.match(upper).hasMatch();
}

struct FunctionEntry {
    QString name;
    QString desc;
};

// Every function of the registry, shortest name first and then alphabetical: the order the
// suggestions are offered in, made once.
const std::vector<FunctionEntry>& functionsBySuggestionOrder() {
    static const std::vector<FunctionEntry> list = [] {
        std::vector<FunctionEntry> out;
        for (const FunctionSpec& f : FunctionRegistry::instance().all()) {
            out.push_back({QString::fromUtf16(f.name.data(), qsizetype(f.name.size())),
                           QString::fromUtf16(f.desc.data(), qsizetype(f.desc.size()))});
        }
        // Shortest names first puts the closest matches for a typed prefix at the top.
        std::sort(out.begin(), out.end(), [](const FunctionEntry& a, const FunctionEntry& b) {
            if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
            return a.name < b.name;
        });
        return out;
    }();
    return list;
}

}  // namespace

QColor referenceColor(int index) {
    // The index wraps, so the ninth distinct reference shares the first one's colour.
    return QColor(Palette[std::size_t(index) % Palette.size()]);
}

std::vector<ColouredRef> colourReferences(const QString& text) {
    std::vector<ColouredRef> out;
    if (!isFormula(text)) return out;
    std::unordered_map<QString, int> colours;
    for (const FormulaToken& t : tokensOf(text)) {
        if (t.kind != TokenKind::Ref) continue;
        QString part = QString::fromStdU16String(t.text.substr(std::size_t(refPartStart(t))));
        // The key ignores dollar signs and case but keeps the sheet: "=A1+$a$1+B2" colours A1 and
        // $a$1 alike and B2 differently.
        part.remove(u'$');
        const QString key =
            (t.sheet ? QString::fromStdU16String(*t.sheet) : QString()) + u'!' + part;
        const QString upper = key.toUpper();
        // emplace leaves a known key's index alone, so each new key takes the count of keys before
        // it.
        const auto [it, added] = colours.emplace(upper, int(colours.size()));
        out.push_back({qsizetype(t.start), qsizetype(t.end), referenceColor(it->second), t.sheet,
                       rectOf(t.range)});
    }
    return out;
}

std::optional<Suggestions> suggestionsAt(const QString& text, qsizetype caret,
                                         const QStringList& definedNames) {
    // The caret must follow "=" and at least one more character; the text's end is allowed.
    if (!isFormula(text) || caret < 2 || caret > text.size()) return std::nullopt;
    qsizetype start = caret;
    while (start > 0 && isWordChar(text[start - 1])) --start;
    if (start == caret) return std::nullopt;
    const QChar first = text[start];
    if (!first.isLetter() && first != u'_') return std::nullopt;
    // Part of a longer token: a sheet-qualified name, a quoted sheet, an absolute reference.
    if (start > 0) {
        const QChar before = text[start - 1];
        if (before == u'!' || before == u'\'' || before == u'$') return std::nullopt;
    }
    // A caret inside a word offers nothing; suggestions come only at a word's end.
    if (caret < text.size() && isWordChar(text[caret])) return std::nullopt;
    const QString fragment = text.mid(start, caret - start).toUpper();
    // Example: "=B12" gives fragment "B12", which looks like a cell, so nothing is offered.
    if (looksLikeCell(fragment)) return std::nullopt;

    std::vector<Suggestion> all;
    for (const FunctionEntry& f : functionsBySuggestionOrder()) {
        // Functions come before defined names, so cutting at MaxSuggestions drops names first;
        // only names are matched regardless of case.
        if (f.name.startsWith(fragment)) all.push_back({f.name, f.name + u'(', f.desc, true});
    }
    for (const QString& name : definedNames) {
        if (name.toUpper().startsWith(fragment))
            all.push_back({name, name, QStringLiteral("Defined name"), false});
    }
    if (all.empty()) return std::nullopt;
    const bool complete = all.size() == 1 && all.front().label.toUpper() == fragment;
    // A name typed in full and already followed by "(" needs no list.
    if (complete && caret < text.size() && text[caret] == u'(') return std::nullopt;
    if (all.size() > std::size_t(MaxSuggestions)) all.resize(std::size_t(MaxSuggestions));
    return Suggestions{std::move(all), start};
}

QString ArgumentHint::text() const {
    return name + u'(' + args.join(QStringLiteral(", ")) + u')';
}

std::optional<ArgumentHint> argumentHintAt(const QString& text, qsizetype caret) {
    if (!isFormula(text)) return std::nullopt;
    struct Open {
        std::optional<QString> name;
        int arg = 0;
    };
    std::vector<Open> stack;
    std::optional<QString> remembered;
    for (const FormulaToken& t : tokensOf(text)) {
        // Only tokens beginning before the caret count, so the stack holds the parentheses still
        // open there.
        if (qsizetype(t.start) >= caret) break;
        switch (t.kind) {
            case TokenKind::Func:
                // The name is held past whitespace but dropped by any other token, so only a "("
                // right after it opens that function's frame.
                remembered = QString::fromStdU16String(t.text).toUpper();
                break;
            case TokenKind::LParen:
                // Grouping parentheses push a nameless frame, so commas inside them do not advance
                // the enclosing call's argument.
                stack.push_back({remembered, 0});
                remembered.reset();
                break;
            case TokenKind::RParen:
                if (qsizetype(t.end) <= caret && !stack.empty()) stack.pop_back();
                remembered.reset();
                break;
            case TokenKind::Comma:
                if (!stack.empty()) ++stack.back().arg;
                remembered.reset();
                break;
            case TokenKind::Ws:
                break;
            default:
                remembered.reset();
        }
    }
    // The innermost named frame is used, so a caret inside grouping parentheses within a call
    // still hints that call.
    const auto context = std::find_if(stack.rbegin(), stack.rend(),
                                      [](const Open& o) { return o.name.has_value(); });
    if (context == stack.rend()) return std::nullopt;
    const FunctionSpec* entry =
        FunctionRegistry::instance().byName(context->name->toStdU16String());
    if (!entry) return std::nullopt;
    ArgumentHint hint;
    hint.name = *context->name;
    const QString sig = QString::fromUtf16(entry->sig.data(), qsizetype(entry->sig.size()));
    for (const QString& arg : sig.split(u',', Qt::SkipEmptyParts)) {
        if (!arg.trimmed().isEmpty()) hint.args << arg.trimmed();
    }
    const int n = int(hint.args.size());
    if (n == 0) return hint;
    // Example: signature "a, b, ..." gives n 3 and last 1, so a caret in the fourth argument bolds
    // b; a lone "..." gives last -1 and nothing bold.
    const bool open = hint.args.last() == QStringLiteral("...");
    // "..." stands for more of the one before it, and is never the one bold.
    const int last = open ? n - 2 : n - 1;
    hint.bold = last < 0 ? -1 : std::min(context->arg, last);
    return hint;
}

std::optional<Rewrite> toggleAbsolute(const QString& text, qsizetype caret) {
    if (!isFormula(text)) return std::nullopt;
    for (const FormulaToken& t : tokensOf(text)) {
        if (t.kind != TokenKind::Ref) continue;
        // The caret may sit at either end of a reference or inside; the first such token is
        // rewritten.
        if (caret < qsizetype(t.start) || caret > qsizetype(t.end)) continue;
        const QString whole = QString::fromStdU16String(t.text);
        const qsizetype cut = refPartStart(t);
        QStringList parts = whole.mid(cut).split(u':');
        // Each side of a range cycles separately: "$A$1:B2" becomes "A$1:$B$2".
        for (QString& part : parts) part = cycleCellPart(part);
        const QString ref = whole.left(cut) + parts.join(u':');
        const qsizetype start = qsizetype(t.start);
        return Rewrite{text.left(start) + ref + text.mid(qsizetype(t.end)), start + ref.size()};
    }
    return std::nullopt;
}

bool canPointAt(const QString& text, qsizetype caret, std::optional<Span> pointSpan) {
    if (!isFormula(text)) return false;
    // At the end of the last pointed reference pointing stays possible, so a new pick replaces it.
    if (pointSpan && caret == pointSpan->end) return true;
    // Skips spaces back from the character before the caret: "=SUM(" with caret 5 reaches "(" and
    // allows pointing; "=A1" with caret 3 reaches "1" and does not.
    qsizetype i = std::min(caret, text.size()) - 1;
    while (i > 0 && text[i] == u' ') --i;
    if (i == 0) return true;  // the leading "="
    if (i < 0) return false;
    static const QString after = QStringLiteral("=+-*/^&<>,(;:");
    return after.contains(text[i]);
}

QString pointedReference(const Rect& rect) {
    QString out = QString::fromStdU16String(cellText(rect.r1, rect.c1));
    if (rect.r1 != rect.r2 || rect.c1 != rect.c2)
        out += u':' + QString::fromStdU16String(cellText(rect.r2, rect.c2));
    return out;
}

}  // namespace cellora
