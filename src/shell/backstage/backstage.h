#pragma once
// The File view: a full-window region over everything but dialogs, with a side bar of pages
// (Info, New, Open, Save, Save As, Export, Print, Options) and a main area of cards. Each card
// runs a command or an operation of the controller; the view decides nothing itself. Pages are
// built afresh each time they are drawn, from the document, the recent list and the look.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace cellora {

class App;

// A clickable block of the main area: a 32-pixel icon in the accent, a title and a
// description; the hover shows a background and a border.
class BackstageCard : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int MaxWidth = 620;
    BackstageCard(const QString& icon, const QString& title, const QString& description,
                  QWidget* parent = nullptr);
    const QString& title() const noexcept { return title_; }
    const QString& description() const noexcept { return description_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString icon_;
    QString title_;
    QString description_;
};

// One line of the recent list: the file name above its path, the date at the right. A click
// opens it; the secondary button asks for it to be removed.
class RecentRow : public QAbstractButton {
    Q_OBJECT
  public:
    RecentRow(const QString& name, const QString& path, const QString& date,
              QWidget* parent = nullptr);
    const QString& path() const noexcept { return path_; }
    QSize sizeHint() const override;

  signals:
    void removeRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QString name_;
    QString path_;
    QString date_;
};

class Backstage : public QWidget {
    Q_OBJECT
  public:
    static constexpr int SideWidth = 220;

    Backstage(App& app, QWidget* window);

    // Sets the page, shows the view over the window and draws it.
    void showPage(const QString& page = QStringLiteral("info"));
    // Hides the view and gives the focus back to the grid.
    void hideView();
    const QString& page() const noexcept { return page_; }
    // The main area's content, rebuilt on every draw (for tests).
    QWidget& pageContent() const noexcept { return *content_; }
    QWidget& sideBar() const noexcept { return *side_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildSideBar();
    void draw();
    void addHeading(const QString& text);
    BackstageCard* addCard(const QString& icon, const QString& title, const QString& description);
    void infoPage();
    void newPage();
    void openPage();
    void saveAsPage();
    void exportPage();
    void printPage();
    void optionsPage();
    // Hides the view, then runs the action (commands run with the view closed).
    void closeAndRun(const std::function<void()>& action);

    App& app_;
    QString page_ = QStringLiteral("info");
    QWidget* side_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

}  // namespace cellora
