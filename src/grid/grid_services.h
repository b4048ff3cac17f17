#pragma once
// What the grid asks of the program around it. The controller implements this; the grid knows
// nothing else of it. Every call is made on the interface thread, from an event the grid took.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/address.h"
#include "grid/grid.h"

namespace cellora {

enum class ContextKind : uint8_t { Cell, Col, Row };
enum class FillDir : uint8_t { Down, Up, Right, Left };

class GridServices {
  public:
    virtual ~GridServices() = default;

    // The selection or active cell changed.
    virtual void selectionChanged() = 0;
    // Zoom or scroll changed.
    virtual void viewChanged() = 0;
    // Stores typed text in a cell; a message when it could not be stored (the editor stays).
    virtual std::optional<QString> commitCell(int32_t r, int32_t c, const QString& text) = 0;
    // The fill handle extended `src` by `count` rows or columns in `dir`.
    virtual void fillDone(const Rect& src, FillDir dir, int64_t count) = 0;
    // The selection `src` was dragged to top-left (r, c), copied when `copy`.
    virtual void moveDone(const Rect& src, int32_t r, int32_t c, bool copy) = 0;
    // A context menu at a window point for a cell, a column heading or a row heading.
    virtual void contextMenu(QPoint windowPos, ContextKind kind) = 0;
    // The AutoFilter button of sheet column `col`, at `button` in window coordinates.
    virtual void filterButton(int32_t col, const QRect& button) = 0;
    virtual QStringList definedNames() const = 0;
    virtual std::optional<ClipboardMark> clipboardRect() const = 0;
    virtual bool painterActive() const = 0;
    virtual void painterApply(const Rect& rect) = 0;
    // The editor started, stopped or changed mode.
    virtual void editStateChanged() = 0;
    virtual QFont editorFont(int32_t r, int32_t c) const = 0;
    virtual QString editorText(int32_t r, int32_t c) const = 0;
    virtual void message(const QString& text) = 0;
    // Delete on a selection: the contents of the selected cells go.
    virtual void clearSelection() = 0;
};

}  // namespace cellora
