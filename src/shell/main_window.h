#pragma once
// The program's one window: frameless, with its own title bar over the grid of the shown sheet.
// It owns the open workbook. Without a system frame the window resizes from a thin band along
// its edges, which it watches on its native window before any child widget sees the pointer.

#include <QString>
#include <QWidget>
#include <memory>

#include "core/workbook.h"

namespace cellora {

class GridWidget;
class Host;
class TitleBar;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int InitialWidth = 1280;
    static constexpr int InitialHeight = 800;
    static constexpr int MinimumWidth = 720;
    static constexpr int MinimumHeight = 420;
    // The band along the edges that resizes an unmaximised window.
    static constexpr int ResizeMargin = 5;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Makes `wb` the open workbook, shows its sheet `active` (clamped) and titles the window
    // "{name} - Cellora". The previous workbook is destroyed.
    void loadWorkbook(std::unique_ptr<Workbook> wb, int active, const QString& name);
    // Reads the file through the host and opens it with the reader its extension selects.
    // Gives the message to show when that fails ("Sorry, Cellora couldn't open {file}.", a
    // blank line and the failure's text); the open workbook is then untouched. Empty on success.
    QString openPath(const Host& host, const QString& path);

    Workbook& workbook() const noexcept { return *wb_; }
    Sheet& sheet() const noexcept { return *sheet_; }
    TitleBar& titleBar() const noexcept { return *titleBar_; }
    GridWidget& gridWidget() const noexcept { return *grid_; }

    void toggleMaximized();
    // Centres the window on its screen's available area.
    void centre();

  protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Qt::Edges edgesAt(QPointF pos) const;
    bool handleEdgeEvent(QEvent* event);
    void showCursorFor(Qt::Edges edges, QPointF pos);

    std::unique_ptr<Workbook> wb_;
    Sheet* sheet_ = nullptr;
    TitleBar* titleBar_;
    GridWidget* grid_;

    // Resizing by hand on platforms that cannot resize a window for the program.
    Qt::Edges resizing_;
    QPoint resizeStartGlobal_;
    QRect resizeStartGeometry_;
    bool edgeCursor_ = false;
};

}  // namespace cellora
