// cellora-cli convert IN OUT
// cellora-cli cat FILE [--sheet NAME] [--formulas]
// cellora-cli set IN OUT CELL=TEXT...
//
// Files are read and written as the desktop program opens and saves them: the extension picks
// the format, a reader's failure is shown after "Sorry, Cellora couldn't open {file}.", and the
// output replaces its target only once it is completely written.

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "cli/cli_values.h"
#include "cli/commands.h"
#include "core/address.h"
#include "format/number_format.h"
#include "formula/parser.h"
#include "input/input.h"
#include "io/file_error.h"
#include "io/file_formats.h"

namespace cellora::cli {

namespace {

// A conversion first-touches a few hundred megabytes, and on a virtual machine every fresh 4 KiB
// page is a trap into the host: those traps cost more than reading the file. So the heap is
// grown once, as address space only, and advised to take 2 MiB pages where the kernel offers
// them; big buffers come from it too, and memory freed stays there for reuse instead of going
// back to the system to be faulted in again. Pages are only taken when touched.
void prepareHeap() {
    constexpr std::size_t Reserve = std::size_t{1} << 30;
    constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_ARENA_MAX, 1);  // helper threads allocate from this heap too
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(Reserve * 2 - 1));
    void* block = std::malloc(Reserve);
    if (!block) {
        mallopt(M_MMAP_MAX, 65536);  // the heap cannot grow that far: leave malloc as it was
        return;
    }
    const std::uintptr_t begin =
        (reinterpret_cast<std::uintptr_t>(block) + Large - 1) & ~(Large - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + Reserve) & ~(Large - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(block);
}

std::optional<OpenedBook> openOrReport(const std::string& path) {
    try {
        return openFile(path);
    } catch (const FileReadError& e) {
        std::fprintf(stderr, "Sorry, Cellora couldn't open %s.\n\n%s\n", fileNameOf(path).c_str(),
                     e.what());
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Sorry, Cellora couldn't open %s.\n\n%s\n", fileNameOf(path).c_str(),
                     OutOfMemory);
        return std::nullopt;
    }
}

bool saveOrReport(const std::string& path, const Workbook& wb, int active) {
    try {
        saveFile(path, wb, active);
    } catch (const FileError& e) {
        std::fprintf(stderr, "Cellora couldn't save the file.\n\n%s\n", e.what());
        return false;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Cellora couldn't save the file.\n\n%s\n", OutOfMemory);
        return false;
    }
    if (writeKindOf(path) == FileKind::Csv && wb.sheets().size() > 1) {
        std::fprintf(stderr, "Only the active sheet, %s, was saved: a CSV file holds one sheet.\n",
                     toUtf8(wb.sheets()[static_cast<std::size_t>(active)]->name).c_str());
    }
    return true;
}

// One line per cell: tabs and line breaks inside a field are shown as \t, \n and \r, and a
// backslash as \\, so the text a\nb and a cell of two lines never print alike.
std::string oneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// CELL=TEXT, CELL being A1, Sheet2!A1 or 'My sheet'!A1.
struct Assignment {
    std::optional<std::u16string> sheet;
    CellAddress at;
    std::u16string text;
};

std::optional<Assignment> parseAssignment(std::u16string_view arg) {
    Assignment out;
    std::size_t i = 0;
    if (!arg.empty() && arg.front() == u'\'') {
        std::u16string name;
        for (i = 1; i < arg.size(); ++i) {
            if (arg[i] != u'\'') {
                name += arg[i];
            } else if (i + 1 < arg.size() && arg[i + 1] == u'\'') {
                name += u'\'';
                ++i;
            } else {
                break;
            }
        }
        if (i + 1 >= arg.size() || arg[i + 1] != u'!') return std::nullopt;
        out.sheet = std::move(name);
        i += 2;
    } else {
        const auto bang = arg.find(u'!');
        if (bang != std::u16string_view::npos && bang < arg.find(u'=')) {
            out.sheet = std::u16string(arg.substr(0, bang));
            i = bang + 1;
        }
    }
    const auto eq = arg.find(u'=', i);
    if (eq == std::u16string_view::npos) return std::nullopt;
    auto cell = parseCellText(arg.substr(i, eq - i));
    if (!cell) return std::nullopt;
    out.at = *cell;
    out.text = std::u16string(arg.substr(eq + 1));
    return out;
}

}  // namespace

int runConvert(const Args& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "Usage: cellora-cli convert IN OUT\n");
        return 2;
    }
    prepareHeap();
    auto book = openOrReport(args[0]);
    if (!book) return 1;
    const int status = saveOrReport(args[1], *book->wb, book->active) ? 0 : 1;
    // The output is written and closed. Freeing a workbook of a million cells one block at a
    // time costs about a tenth of a second that the exit would give back at once.
    std::fflush(stdout);
    std::fflush(stderr);
    std::quick_exit(status);
}

int runCat(const Args& args) {
    std::optional<std::string> path, sheetName;
    bool formulas = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--formulas") {
            formulas = true;
        } else if (args[i] == "--sheet" && i + 1 < args.size()) {
            sheetName = args[++i];
        } else if (!path && args[i] != "--sheet") {
            path = args[i];
        } else {
            path.reset();
            break;
        }
    }
    if (!path) {
        std::fprintf(stderr, "Usage: cellora-cli cat FILE [--sheet NAME] [--formulas]\n");
        return 2;
    }
    auto book = openOrReport(*path);
    if (!book) return 1;
    const Workbook& wb = *book->wb;
    const Sheet* sheet = wb.sheets().front();
    if (sheetName) {
        sheet = wb.sheetByName(fromUtf8(*sheetName));
        if (!sheet) {
            std::fprintf(stderr, "There is no sheet named \"%s\" in %s.\n", sheetName->c_str(),
                         fileNameOf(*path).c_str());
            return 1;
        }
    }
    std::string out;
    sheet->cells.forEachRowMajor(Rect{0, 0, MaxRows - 1, MaxCols - 1},
                                 [&](int32_t r, int32_t c, const CellRecord& rec) {
                                     out += toUtf8(cellText(r, c));
                                     out += '\t';
                                     out += kindName(rec.v);
                                     out += '\t';
                                     out += oneLine(valueText(rec.v));
                                     out += '\t';
                                     if (formulas && rec.arrayAt(r, c)) {
                                         // Every cell of an array formula, as the formula bar
                                         // shows it.
                                         out += "{=";
                                         out += oneLine(toUtf8(rec.formula()));
                                         out += '}';
                                     } else if (formulas && rec.hasFormula()) {
                                         out += '=';
                                         out += oneLine(toUtf8(rec.formula()));
                                     } else {
                                         out += oneLine(toUtf8(displayText(wb, &rec)));
                                     }
                                     out += '\n';
                                     if (out.size() > (1 << 16)) {
                                         std::fwrite(out.data(), 1, out.size(), stdout);
                                         out.clear();
                                     }
                                 });
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int runSet(const Args& args) {
    if (args.size() < 3) {
        std::fprintf(stderr, "Usage: cellora-cli set IN OUT CELL=TEXT...\n");
        return 2;
    }
    std::vector<Assignment> assignments;
    for (std::size_t i = 2; i < args.size(); ++i) {
        auto a = parseAssignment(fromUtf8(args[i]));
        if (!a) {
            std::fprintf(stderr,
                         "\"%s\" is not CELL=TEXT with a cell such as B3, Sheet2!B3 or "
                         "'My sheet'!B3.\n",
                         args[i].c_str());
            return 2;
        }
        assignments.push_back(std::move(*a));
    }
    OpenedBook book;
    if (args[0] == "-") {
        book.wb = std::make_unique<Workbook>();
    } else {
        auto opened = openOrReport(args[0]);
        if (!opened) return 1;
        book = std::move(*opened);
    }
    Workbook& wb = *book.wb;
    Sheet* active = wb.sheets()[static_cast<std::size_t>(book.active)];
    std::vector<Sheet*> targets;
    for (const Assignment& a : assignments) {
        Sheet* sheet = a.sheet ? wb.sheetByName(*a.sheet) : active;
        if (!sheet) {
            std::fprintf(stderr, "There is no sheet named \"%s\".\n", toUtf8(*a.sheet).c_str());
            return 1;
        }
        targets.push_back(sheet);
    }
    try {
        wb.transact(u"Typing", [&] {
            for (std::size_t i = 0; i < assignments.size(); ++i) {
                const Assignment& a = assignments[i];
                setCellFromInput(wb, *targets[i], a.at.r, a.at.c, a.text);
            }
        });
    } catch (const FormulaInputError& e) {
        std::fprintf(stderr, "There's a problem with this formula: %s\n", e.what());
        return 1;
    } catch (const ArrayEditError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    wb.recalcAll();
    return saveOrReport(args[1], wb, book.active) ? 0 : 1;
}

}  // namespace cellora::cli
