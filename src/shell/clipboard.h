#pragma once
// Copy, cut and paste of cell blocks, within the program and with other programs, and the drop
// of a dragged block. The program keeps its own copy of the last copied block (`App::clip`, with
// values, formulas, styles and merges) and puts the block's text and an HTML table on the system
// clipboard. A paste uses the program's block while the system clipboard still holds its text;
// otherwise it reads what another program offered: an HTML table when there is one, else
// tab-separated text, every field entered as if typed.
//
// A pending cut moves its cells when pasted in the plain mode. Any other change to the workbook
// cancels it first, so a paste never moves cells other than those that were cut.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/address.h"

class QMimeData;

namespace cellora {

class App;
struct ClipBlock;
enum class PasteMode : uint8_t;

// Bulk paths refuse more cells than this at a time: a copy (after cutting to the used area) and
// a paste of another program's text or table.
inline constexpr int64_t ClipLimit = 3000000;

// What the system clipboard offered; both absent when it could not be read.
struct ClipboardOffer {
    std::optional<QString> text;
    std::optional<QString> html;
};

// Builds the block of the selection (widened over merges; whole rows and columns cut to the used
// area) and keeps it as `App::clip`; the marquee is drawn around it. Nothing when the selection
// holds nothing to copy or is too large (the user is told).
std::shared_ptr<const ClipBlock> makeClip(App& app, bool cut);
// The copy and cut commands: the block into `App::clip`, its text and HTML onto the system
// clipboard.
void copyToSystem(App& app, bool cut);
// The paste command: reads the system clipboard and pastes in the given mode.
void pasteFromSystem(App& app, PasteMode mode);
// The common paste at the selection; the pasted rectangle becomes the selection.
void doPaste(App& app, const ClipboardOffer& offer, PasteMode mode);
// The system clipboard's content for a block: its text and its HTML table.
QMimeData* clipMimeData(const App& app, const ClipBlock& block);

// A block dragged from `src` and dropped with its top-left at (r, c): copied with the copy
// modifier ("Copy cells"), moved otherwise ("Move cells"). A drop that would pass the sheet's
// edge does nothing.
void dropBlock(App& app, const Rect& src, int32_t r, int32_t c, bool copy);

// Told of every committed change: a pending cut is cancelled.
void cancelCutOnChange(App& app);

void cutCommand(App& app, const QVariant& arg);
void copyCommand(App& app, const QVariant& arg);
void pasteCommand(App& app, const QVariant& arg);

}  // namespace cellora
