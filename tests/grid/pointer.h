/*
 * Test helpers that drive a grid widget with pointer events and record what the grid reports back.
 * Each pointer helper builds a QMouseEvent and delivers it with QApplication::sendEvent, so the
 * widget handles it before the call returns, without the event loop. The point helpers derive
 * screen positions from a Grid's own geometry. RecordingServices stands in for GridServices: it
 * appends each fill, move and message to a vector in call order and gives empty or false answers
 * to every other call.
 */
#pragma once
// Pointer events sent straight to a grid widget, with the buttons held and the modifiers given,
// and a stand-in for the program that records what the grid hands over.

#include <QApplication>
#include <QMouseEvent>
#include <vector>

#include "grid/grid_services.h"
#include "grid/grid_widget.h"

namespace cellora::testing {

// `button` is the button whose state changes and `held` is the set held once the event applies, so
// a press holds LeftButton, a release holds none, and a move changes no button.
inline void pointer(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButtons held,
                    Qt::KeyboardModifiers mods = Qt::NoModifier,
                    Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent e(type, pos, w.mapToGlobal(pos), button, held, mods);
    QApplication::sendEvent(&w, &e);
}
inline void press(QWidget& w, QPointF pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    pointer(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, mods);
}
inline void drag(QWidget& w, QPointF pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // A drag holds the left button but changes none, so the changing button is NoButton.
    pointer(w, QEvent::MouseMove, pos, Qt::LeftButton, mods, Qt::NoButton);
}
inline void hover(QWidget& w, QPointF pos) {
    pointer(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoModifier, Qt::NoButton);
}
inline void release(QWidget& w, QPointF pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    pointer(w, QEvent::MouseButtonRelease, pos, Qt::NoButton, mods);
}
inline void click(QWidget& w, QPointF pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    press(w, pos, mods);
    release(w, pos, mods);
}
// Sends press, release, double-click, release, in that order; the second press arrives only as the
// MouseButtonDblClick event.
inline void doubleClick(QWidget& w, QPointF pos) {
    click(w, pos);
    pointer(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
    release(w, pos);
}

// The centre of a cell and the point on the border right of a column (or below a row) in the
// headings.
inline QPointF centre(Grid& g, int32_t r, int32_t c) {
    return g.cellRect(r, c).center();
}
inline QPointF colBorder(Grid& g, int32_t c) {
    // The x is the column's right edge, colX + colW; the y is half the heading height hh, so the
    // point lies in the column headings.
    return {g.colX(c) + g.colW(c), g.hh() / 2};
}
inline QPointF rowBorder(Grid& g, int32_t r) {
    return {g.hw() / 2, g.rowY(r) + g.rowH(r)};
}

// Tests act on the widget, then read `fills`, `moves` and `messages` to see which results the grid
// handed over and in what order.
struct RecordingServices : GridServices {
    struct Fill {
        Rect src;
        FillDir dir;
        int64_t count;
    };
    struct Move {
        Rect src;
        int32_t r, c;
        bool copy;
    };
    std::vector<Fill> fills;
    std::vector<Move> moves;
    std::vector<QString> messages;

    void selectionChanged() override {}
    void viewChanged() override {}
    std::optional<QString> commitCell(int32_t, int32_t, const QString&) override {
        return std::nullopt;
    }
    void fillDone(const Rect& src, FillDir dir, int64_t count) override {
        fills.push_back({src, dir, count});
    }
    void moveDone(const Rect& src, int32_t r, int32_t c, bool copy) override {
        moves.push_back({src, r, c, copy});
    }
    void contextMenu(QPoint, ContextKind) override {}
    void filterButton(int32_t, const QRect&) override {}
    QStringList definedNames() const override { return {}; }
    std::optional<ClipboardMark> clipboardRect() const override { return std::nullopt; }
    bool painterActive() const override { return false; }
    void painterApply(const Rect&) override {}
    void editStateChanged() override {}
    QFont editorFont(int32_t, int32_t) const override { return QFont(); }
    QString editorText(int32_t, int32_t) const override { return {}; }
    // Every message is kept, duplicates included.
    void message(const QString& text) override { messages.push_back(text); }
    void clearSelection() override {}
};

}  // namespace cellora::testing
