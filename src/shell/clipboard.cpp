#include "shell/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <exception>

#include "core/workbook.h"
#include "grid/grid.h"
#include "shell/app.h"
#include "shell/formula_bar.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"
#include "tools/clip_block.h"
#include "tools/clip_html.h"
#include "tools/move_block.h"

namespace cellora {

namespace {

// Above this many rows or cells a copy is cut to the sheet's used area.
constexpr int64_t CutToUsedRows = 100000;
// A single cell pasted over a range writes at most this many cells.
constexpr int64_t SingleCellPasteLimit = 1000000;

// While the cell editor is open, cut, copy and paste act on its text (`run` sees to it first;
// this keeps a direct call honest).
bool editorTakes(App& app, const QString& id) {
    return app.editorClipboard(id);
}

// The part of a rectangle starting at (r0, c0) with this many rows and columns that lies on the
// sheet: what a paste would write.
Rect onSheet(int32_t r0, int32_t c0, int64_t rows, int64_t cols) {
    return Rect{
        r0, c0,
        static_cast<int32_t>(std::min<int64_t>(r0 + std::max<int64_t>(rows, 1) - 1, MaxRows - 1)),
        static_cast<int32_t>(std::min<int64_t>(c0 + std::max<int64_t>(cols, 1) - 1, MaxCols - 1))};
}

// The range a single copied cell is pasted over: huge ranges are cut to the used area, then
// halved along their longer side until they hold at most a million cells.
Rect singleCellTarget(const Sheet& sheet, Rect t) {
    if (t.cellCount() <= SingleCellPasteLimit) return t;
    const auto used = sheet.usedRect();
    t.r2 = std::min(t.r2, std::max(t.r1, used ? used->r2 : t.r1));
    t.c2 = std::min(t.c2, std::max(t.c1, used ? used->c2 : t.c1));
    while (t.cellCount() > SingleCellPasteLimit) {
        if (t.r2 - t.r1 >= t.c2 - t.c1) {
            t.r2 = t.r1 + (t.r2 - t.r1) / 2;
        } else {
            t.c2 = t.c1 + (t.c2 - t.c1) / 2;
        }
    }
    return t;
}

// Another program's table or text, entered at (r0, c0); nothing when it offered nothing to paste
// or too much.
std::optional<Rect> pasteOutside(App& app, const ClipboardOffer& offer, int32_t r0, int32_t c0) {
    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    if (offer.html) {
        if (auto table = parseHtmlTable(offer.html->toStdU16String());
            table && !table->rows.empty()) {
            const Rect area =
                onSheet(r0, c0, static_cast<int64_t>(table->rows.size()), table->cols());
            if (app.tooLarge({area}, ClipLimit, QStringLiteral("Pasting"))) return std::nullopt;
            return pasteHtmlTable(wb, sheet, r0, c0, *table);
        }
    }
    if (!offer.text || offer.text->isEmpty()) return std::nullopt;
    const std::u16string text = offer.text->toStdU16String();
    const TsvShape shape = tsvShape(text);
    if (shape.rows == 0) return std::nullopt;
    if (app.tooLarge({onSheet(r0, c0, shape.rows, shape.cols)}, ClipLimit,
                     QStringLiteral("Pasting"))) {
        return std::nullopt;
    }
    return pasteText(wb, sheet, r0, c0, text);
}

}  // namespace

std::shared_ptr<const ClipBlock> makeClip(App& app, bool cut) {
    const Sheet& sheet = app.sheet();
    Rect r = app.grid().expandForMerges(app.selRect());
    if (r.rowCount() > CutToUsedRows || r.cellCount() > ClipLimit) {
        const auto used = sheet.usedRect();
        if (!used) return nullptr;
        r.r2 = std::min(r.r2, used->r2);
        r.c2 = std::min(r.c2, used->c2);
        if (r.r2 < r.r1 || r.c2 < r.c1) return nullptr;
    }
    // Refused before anything is built: a whole sheet with cells in two far corners is still
    // billions of positions after the cut.
    if (app.tooLarge({r}, ClipLimit, QStringLiteral("Copying"))) return nullptr;
    auto block = std::make_shared<const ClipBlock>(makeBlock(app.wb(), sheet, r, cut));
    app.clip = ClipRecord{sheet.id, r, cut, block,
                          QString::fromStdU16String(normalizeClipText(block->tsv))};
    app.grid().invalidate();
    return block;
}

QMimeData* clipMimeData(const App& app, const ClipBlock& block) {
    auto* data = new QMimeData;
    data->setText(QString::fromStdU16String(block.tsv));
    data->setHtml(QString::fromStdU16String(blockHtml(app.wb(), block)));
    return data;
}

void copyToSystem(App& app, bool cut) {
    const auto block = makeClip(app, cut);
    if (!block) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setMimeData(clipMimeData(app, *block));
    }
}

void pasteFromSystem(App& app, PasteMode mode) {
    ClipboardOffer offer;
    if (const QClipboard* clipboard = QGuiApplication::clipboard()) {
        if (const QMimeData* data = clipboard->mimeData()) {
            if (data->hasText()) offer.text = data->text();
            if (data->hasHtml()) offer.html = data->html();
        }
    }
    doPaste(app, offer, mode);
}

void doPaste(App& app, const ClipboardOffer& offer, PasteMode mode) {
    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    const Rect target = app.selRect();
    const int32_t r0 = target.r1, c0 = target.c1;
    const bool internal = app.clip && app.clip->block &&
                          ((!offer.text && !offer.html) ||
                           (offer.text && QString::fromStdU16String(normalizeClipText(
                                              offer.text->toStdU16String())) == app.clip->text));
    std::optional<Rect> pasted;
    try {
        if (!internal) {
            pasted = pasteOutside(app, offer, r0, c0);
        } else if (app.clip->cut && mode == PasteMode::All) {
            const ClipRecord cut = *app.clip;
            app.clip.reset();
            app.grid().invalidate();
            Sheet* from = wb.sheetById(cut.sheetId);
            if (!from || wb.sheetIndex(from) < 0) return;
            wb.transact(u"Paste", [&] { pasted = moveBlock(wb, *from, cut.rect, sheet, r0, c0); });
        } else {
            const ClipBlock& block = *app.clip->block;
            if (block.rows == 1 && block.cols == 1 && target.cellCount() > 1 &&
                mode != PasteMode::Transpose) {
                const Rect over = singleCellTarget(sheet, target);
                wb.transact(u"Paste", [&] { pasteCellOver(wb, sheet, over, block, mode); });
                pasted = over;
            } else {
                wb.transact(u"Paste", [&] { pasted = pasteBlock(wb, sheet, r0, c0, block, mode); });
            }
        }
    } catch (const std::exception& e) {
        showMessage(
            &app.window(), QStringLiteral("Cellora"),
            QStringLiteral("The paste could not be completed: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (!pasted) return;
    app.grid().selectRect(app.grid().expandForMerges(*pasted));
    app.grid().invalidate();
}

void dropBlock(App& app, const Rect& src, int32_t r, int32_t c, bool copy) {
    Workbook& wb = app.wb();
    Sheet& sheet = app.sheet();
    if (r < 0 || c < 0 || int64_t{r} + src.rowCount() > MaxRows ||
        int64_t{c} + src.colCount() > MaxCols) {
        return;
    }
    Rect result = src;
    if (copy) {
        const ClipBlock block = makeBlock(wb, sheet, src, false);
        wb.transact(u"Copy cells",
                    [&] { result = pasteBlock(wb, sheet, r, c, block, PasteMode::All); });
    } else {
        result = moveBlock(wb, sheet, src, sheet, r, c);
    }
    app.grid().selectRect(app.grid().expandForMerges(result));
    app.grid().invalidate();
}

void cancelCutOnChange(App& app) {
    if (!app.clip || !app.clip->cut) return;
    app.clip.reset();
    app.grid().invalidate();
}

void cutCommand(App& app, const QVariant&) {
    if (editorTakes(app, QStringLiteral("cut"))) return;
    copyToSystem(app, true);
}

void copyCommand(App& app, const QVariant&) {
    if (editorTakes(app, QStringLiteral("copy"))) return;
    copyToSystem(app, false);
}

void pasteCommand(App& app, const QVariant& arg) {
    // The editor pastes its own way, whatever the mode.
    if (editorTakes(app, QStringLiteral("paste"))) return;
    const QString name = arg.toString().isEmpty() ? QStringLiteral("all") : arg.toString();
    if (const auto mode = pasteModeOf(name.toStdU16String())) pasteFromSystem(app, *mode);
}

}  // namespace cellora
