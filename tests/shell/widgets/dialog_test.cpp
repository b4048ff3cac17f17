/*
 * Exercises the dialog layer: showMessage, showPrompt, showDialog, and the responder hook that
 * answers requests without building anything. whenDialogOpens runs a callback once a dialog
 * appears, so the blocking calls can return. The tests check answers, placement in the
 * 800-pixel-wide test window, how Enter and Escape are routed, where the focus goes on opening and
 * closing, the modal backdrop versus the modeless side position, the error box for a throwing
 * button, and prompt validation.
 */
#include "shell/widgets/dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

#include "shell/widgets/menu.h"
#include "shell/widgets/text_block.h"
#include "tests/shell/widgets/widget_harness.h"

namespace cellora {
namespace {

using widgettest::flushDeletes;
using widgettest::makeWindow;
using widgettest::ResponderScope;
using widgettest::whenDialogOpens;

// A modeless-free dialog whose OK counts its presses.
DialogOptions counted(int& presses, QWidget* content = nullptr) {
    // `presses` is captured by reference, so the caller's int must outlive the dialog. OK returns
    // false, which lets the dialog close after counting.
    DialogOptions options;
    options.title = "Counted";
    options.content = content;
    options.buttons = {{"OK", true,
                        [&presses] {
                            ++presses;
                            return false;
                        }},
                       {"Cancel", false, {}}};
    return options;
}

TEST(MessageBox, AnswersWithThePressedButtonOrTheLastLabel) {
    auto window = makeWindow();
    struct Case {
        QStringList buttons;
        QString how;  // a label to click, "escape", "close" or "enter"
        QString expected;
    };
    // Escape and the close cross answer with the last label, and Enter answers with the first. An
    // empty list gives a single OK button.
    const Case cases[] = {
        {{"Recover", "Discard"}, "escape", "Discard"},
        {{"Save", "Don't Save", "Cancel"}, "escape", "Cancel"},
        {{"Save", "Don't Save", "Cancel"}, "Don't Save", "Don't Save"},
        {{"Recover", "Discard"}, "Recover", "Recover"},
        {{"Recover", "Discard"}, "close", "Discard"},
        {{"Recover", "Discard"}, "enter", "Recover"},
        {{}, "close", "OK"},
        {{}, "OK", "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.buttons.join('/') + " by " + c.how).toStdString());
        QRect geometry;
        whenDialogOpens(window.get(), [&](Dialog* d) {
            geometry = d->geometry();
            if (c.how == "escape") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else if (c.how == "enter") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            } else if (c.how == "close") {
                QTest::mouseClick(d->closeButton(), Qt::LeftButton);
            } else {
                QTest::mouseClick(d->button(c.how), Qt::LeftButton);
            }
        });
        EXPECT_EQ(showMessage(window.get(), "Cellora", "Line one\nLine two", c.buttons),
                  c.expected);
        EXPECT_EQ(geometry.width(), 380);
        EXPECT_EQ(geometry.topLeft(), QPoint((800 - 380) / 2, 70));
        // No dialog may stay open after any case.
        EXPECT_TRUE(openDialogs(window.get()).empty());
    }
}

TEST(MessageBox, ShowsPlainTextWithItsLineBreaksAndButtons) {
    auto window = makeWindow();
    whenDialogOpens(window.get(), [&](Dialog* d) {
        EXPECT_EQ(d->title(), "<b>Title</b>");
        auto* text = d->content()->findChild<TextBlock*>();
        // The text block may be the content itself or a child of it.
        if (text == nullptr) text = qobject_cast<TextBlock*>(d->content());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), "<i>not markup</i>\n\nsecond");
        // Two lines and a blank one between them, each 1.5 times the 12-pixel font.
        EXPECT_EQ(text->heightForWidth(350), 3 * 18);
        for (const QLabel* label : d->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        QAbstractButton* yes = d->button("Yes");
        QAbstractButton* no = d->button("No");
        ASSERT_TRUE(yes && no);
        EXPECT_GE(yes->width(), 76);
        EXPECT_GE(yes->height(), 26);
        // Buttons at the right, 8 pixels apart, in the order given.
        EXPECT_EQ(no->x() - (yes->x() + yes->width()), 8);
        EXPECT_TRUE(yes->hasFocus());  // no field: the primary button
        d->press("No");
    });
    EXPECT_EQ(
        showMessage(window.get(), "<b>Title</b>", "<i>not markup</i>\n\nsecond", {"Yes", "No"}),
        "No");
}

TEST(Dialog, EnterPressesThePrimaryButtonExceptFromListsButtonsAndMultiLineFields) {
    auto window = makeWindow();
    int presses = 0;
    auto* content = new QWidget;
    auto* combo = new QComboBox(content);
    combo->addItems({"one", "two"});
    auto* field = new QLineEdit(content);
    auto* notes = new QPlainTextEdit(content);
    auto* other = new QPushButton("Other", content);
    auto* box = new QCheckBox("Box", content);
    int otherClicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    auto* column = new QVBoxLayout(content);
    // Each pointer is cast to QWidget* so the braced list has one element type.
    for (QWidget* w :
         {static_cast<QWidget*>(combo), static_cast<QWidget*>(field), static_cast<QWidget*>(notes),
          static_cast<QWidget*>(other), static_cast<QWidget*>(box)})
        column->addWidget(w);
    Dialog* dialog = showDialog(window.get(), counted(presses, content));

    // The first field, here the drop-down list, has the focus.
    EXPECT_TRUE(combo->hasFocus());
    // Return in the drop-down list, and later in the multi-line field, must not press OK. In the
    // multi-line field it inserts a newline instead.
    QTest::keyClick(combo, Qt::Key_Return);
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(notes->toPlainText(), "\n");
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(dialog->isClosed());

    // A check box is a field like any other.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    // Return from the check box presses OK. counted's action returns false, so the dialog closes.
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(dialog->isClosed());

    auto* line = new QLineEdit;
    dialog = showDialog(window.get(), counted(presses, line));
    EXPECT_TRUE(line->hasFocus());
    // Keypad Enter acts like Return.
    QTest::keyClick(line, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(dialog->isClosed());
}

TEST(Dialog, OnlyTheTopmostDialogTakesKeys) {
    auto window = makeWindow();
    int lower = 0, upper = 0;
    Dialog* first = showDialog(window.get(), counted(lower));
    Dialog* second = showDialog(window.get(), counted(upper));
    ASSERT_EQ(openDialogs(window.get()), (std::vector<Dialog*>{first, second}));
    EXPECT_TRUE(modalOpen(window.get()));
    // Escape reaches only the upper dialog. After it closes, Return goes to the lower one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(second->isClosed());
    EXPECT_FALSE(first->isClosed());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(lower, 1);
    EXPECT_FALSE(modalOpen(window.get()));
}

TEST(Dialog, FirstFieldTakesTheFocusWithItsTextSelected) {
    auto window = makeWindow();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The check box comes first but is skipped. The focus goes to the line edit, with its text
    // selected.
    column->addWidget(new QCheckBox("Skipped", content));
    auto* field = new QLineEdit("hello", content);
    column->addWidget(field);
    Dialog* dialog = showDialog(window.get(), {"Fields", content, {}, 0, false, {}});
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), "hello");
    dialog->closeDialog();
}

TEST(Dialog, ClosesOnceAndGivesTheFocusBack) {
    auto window = makeWindow();
    auto* before = new QLineEdit(window.get());
    before->show();
    before->setFocus();
    int closes = 0;
    DialogOptions options;
    options.title = "Once";
    options.content = new QLineEdit;
    options.onClose = [&] { ++closes; };
    Dialog* dialog = showDialog(window.get(), std::move(options));
    EXPECT_FALSE(before->hasFocus());
    // Closing twice, by the cross and then by closeDialog, must run onClose only once and hand the
    // focus back to the earlier widget.
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    dialog->closeDialog();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_TRUE(openDialogs(window.get()).empty());
    // QPointer becomes null once the widget is deleted. flushDeletes runs the pending deferred
    // deletion.
    QPointer<Dialog> gone(dialog);
    flushDeletes();
    EXPECT_EQ(gone, nullptr);
}

TEST(Dialog, ModalSitsOnABackdropThatShakesItModelessSitsAtTheRight) {
    auto window = makeWindow();
    MenuItem item;
    item.label = "A";
    // A menu is open first, so the test can show that a dialog closes it.
    showMenuAt(window.get(), {10, 10}, {item});
    Dialog* modal = showDialog(window.get(), {"Modal", nullptr, {}, 420, false, {}});
    EXPECT_FALSE(menusOpen(window.get()));  // opening a dialog closes the menus
    EXPECT_EQ(modal->geometry().topLeft(), QPoint((800 - 420) / 2, 70));
    QWidget* backdrop = modal->parentWidget();
    ASSERT_NE(backdrop, window.get());
    EXPECT_EQ(backdrop->geometry(), window->rect());
    // Black at 30% over the window.
    const QColor behind = window->palette().window().color();
    // The backdrop pixel must be about 0.7 times the window colour, within 2 per channel.
    const QColor seen = backdrop->grab().toImage().pixelColor(5, 590);
    EXPECT_NEAR(seen.red(), behind.red() * 0.7, 2);
    EXPECT_NEAR(seen.blue(), behind.blue() * 0.7, 2);

    const int rest = modal->x();
    // Clicking the backdrop does not close the modal. The dialog shakes and is back at its resting
    // x within about 380 ms.
    QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(5, 590));
    EXPECT_FALSE(modal->isClosed());
    QTest::qWait(60);
    EXPECT_NE(modal->x(), rest);  // shaking
    QTest::qWait(320);
    EXPECT_EQ(modal->x(), rest);
    modal->closeDialog();

    auto* under = new QPushButton("Under", window.get());
    under->setGeometry(10, 500, 80, 30);
    under->show();
    int clicks = 0;
    QObject::connect(under, &QPushButton::clicked, [&] { ++clicks; });
    // The true flag gives a dialog parented to the window, with no backdrop, placed 60 pixels from
    // the right edge (800 - 60 - 300).
    Dialog* side = showDialog(window.get(), {"Find", new QLineEdit, {}, 0, true, {}});
    EXPECT_EQ(side->parentWidget(), window.get());
    EXPECT_EQ(side->geometry().topLeft(), QPoint(800 - 60 - 300, 70));
    EXPECT_FALSE(modalOpen(window.get()));
    // Widgets outside a modeless dialog still take clicks.
    QTest::mouseClick(under, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // Keys from outside a modeless dialog are not its own.
    under->setFocus();
    QTest::keyClick(under, Qt::Key_Escape);
    EXPECT_FALSE(side->isClosed());
    QTest::keyClick(side->content(), Qt::Key_Escape);
    EXPECT_TRUE(side->isClosed());
}

TEST(Dialog, TheCloseCrossTurnsRedUnderThePointer) {
    auto window = makeWindow();
    Dialog* dialog = showDialog(window.get(), {"Cross", nullptr, {}, 0, false, {}});
    QAbstractButton* cross = dialog->closeButton();
    EXPECT_EQ(cross->toolTip(), "Close");
    // Before hovering, the cross is not red. An enter event makes it red.
    EXPECT_NE(cross->grab().toImage().pixelColor(1, 1), QColor(0xc4, 0x2b, 0x1c));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(cross, &enter);
    EXPECT_EQ(cross->grab().toImage().pixelColor(1, 1), QColor(0xc4, 0x2b, 0x1c));
    dialog->closeDialog();
}

TEST(Dialog, AFailingButtonShowsWhatWentWrongAndStaysOpen) {
    auto window = makeWindow();
    int attempts = 0;
    DialogOptions options;
    options.title = "Risky";
    // The action throws every time. The error box that follows is answered with OK, and the
    // original dialog must stay open.
    options.buttons = {{"Go", true, [&]() -> bool {
                            ++attempts;
                            throw std::runtime_error("The disk is full.");
                        }}};
    Dialog* dialog = showDialog(window.get(), std::move(options));
    QString title, text;
    whenDialogOpens(
        window.get(),
        [&](Dialog* box) {
            title = box->title();
            if (auto* block = qobject_cast<TextBlock*>(box->content())) text = block->text();
            box->press("OK");
        },
        1);
    QTest::mouseClick(dialog->button("Go"), Qt::LeftButton);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(title, "Cellora");
    // The message shows a fixed line, a blank line, then the exception's text.
    EXPECT_EQ(text, "Something went wrong.\n\nThe disk is full.");
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_EQ(openDialogs(window.get()), std::vector<Dialog*>{dialog});

    // Asking to stay open keeps it too; a plain action closes it.
    bool stay = true;
    DialogOptions choice;
    // An action returning true keeps the dialog open. press returns false for a label the dialog
    // does not have.
    choice.buttons = {{"Apply", true, [&] { return stay; }}};
    Dialog* second = showDialog(window.get(), std::move(choice));
    EXPECT_TRUE(second->press("Apply"));
    EXPECT_FALSE(second->isClosed());
    stay = false;
    second->press("Apply");
    EXPECT_TRUE(second->isClosed());
    EXPECT_FALSE(dialog->press("Nope"));
    dialog->closeDialog();
}

TEST(Prompt, ValidationKeepsItOpenWithTheErrorUntilTheTextIsAccepted) {
    auto window = makeWindow();
    const auto validate = [](const QString& text) -> std::optional<QString> {
        if (text.size() < 3) return QString("Use at least three characters.");
        return std::nullopt;
    };
    QString errorShown;
    bool stayedOpen = false;
    QString selected;
    whenDialogOpens(window.get(), [&](Dialog* d) {
        auto* field = d->content()->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(d->width(), 360);
        selected = field->selectedText();
        field->setText("ab");
        // "ab" fails validation, so Return keeps the prompt open and fills the label named
        // "error".
        QTest::keyClick(field, Qt::Key_Return);
        stayedOpen = !d->isClosed();
        errorShown = d->content()->findChild<QLabel*>("error")->text();
        field->setText("abc");
        QTest::mouseClick(d->button("OK"), Qt::LeftButton);
    });
    EXPECT_EQ(showPrompt(window.get(), "Rename", "Name:", "Sheet1", validate), "abc");
    EXPECT_EQ(selected, "Sheet1");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(errorShown, "Use at least three characters.");

    // Cancel and Escape both make showPrompt return nullopt.
    for (const char* how : {"Cancel", "escape"}) {
        SCOPED_TRACE(how);
        whenDialogOpens(window.get(), [&](Dialog* d) {
            if (QString(how) == "escape") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else {
                d->press(how);
            }
        });
        EXPECT_EQ(showPrompt(window.get(), "Rename", "Name:", "Sheet1"), std::nullopt);
    }
}

TEST(Responder, AnswersWithoutShowingAnything) {
    auto window = makeWindow();
    std::vector<DialogRequest> asked;
    bool builtWhileAsked = false;
    // The responder records each request. builtWhileAsked checks that no Dialog exists while it is
    // being asked. Returning nullopt for "Show me" makes that one show as usual.
    ResponderScope scope([&](const DialogRequest& r) -> std::optional<DialogAnswer> {
        asked.push_back(r);
        builtWhileAsked = builtWhileAsked || !window->findChildren<Dialog*>().isEmpty();
        if (r.title == "Show me") return std::nullopt;
        if (r.kind == DialogRequest::Kind::Prompt)
            return DialogAnswer{{}, r.title == "Short" ? "ab" : "Typed"};
        // An empty button answer makes showMessage return the last label, "No". The prompt answer
        // "ab" fails validation, so that prompt returns nullopt.
        return DialogAnswer{r.title == "Escape" ? "" : "Discard", {}};
    });
    const auto validate = [](const QString& t) -> std::optional<QString> {
        if (t.size() < 3) return QString("Too short.");
        return std::nullopt;
    };

    EXPECT_EQ(showMessage(window.get(), "Recover", "Recover your work?", {"Recover", "Discard"}),
              "Discard");
    EXPECT_EQ(showMessage(window.get(), "Escape", "Text", {"Yes", "No"}), "No");
    EXPECT_EQ(showPrompt(window.get(), "Name", "Name:", "x", validate), "Typed");
    EXPECT_EQ(showPrompt(window.get(), "Short", "Name:", "x", validate), std::nullopt);
    EXPECT_FALSE(builtWhileAsked);
    EXPECT_TRUE(window->findChildren<Dialog*>().isEmpty());
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].kind, DialogRequest::Kind::Message);
    EXPECT_EQ(asked[0].text, "Recover your work?");
    EXPECT_EQ(asked[0].buttons, QStringList({"Recover", "Discard"}));
    EXPECT_EQ(asked[2].kind, DialogRequest::Kind::Prompt);
    EXPECT_EQ(asked[2].text, "Name:");

    // A dialog is built but never shown; the named button is pressed from the event loop.
    QString pressed;
    int closes = 0;
    DialogOptions options;
    options.title = "Settings";
    options.buttons = {{"Keep", true,
                        [&] {
                            pressed = "Keep";
                            return false;
                        }},
                       {"Discard", false, [&] {
                            pressed = "Discard";
                            return false;
                        }}};
    options.onClose = [&] { ++closes; };
    // Under a responder, showDialog builds the dialog hidden. The answered button is pressed on
    // the next pass of the event loop, which qWait(0) provides.
    Dialog* dialog = showDialog(window.get(), std::move(options));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(asked.back().kind, DialogRequest::Kind::Dialog);
    EXPECT_EQ(asked.back().buttons, QStringList({"Keep", "Discard"}));
    QTest::qWait(0);
    EXPECT_EQ(pressed, "Discard");
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(openDialogs(window.get()).empty());

    // No answer: shown as usual.
    whenDialogOpens(window.get(), [](Dialog* d) {
        EXPECT_TRUE(d->isVisible());
        d->press("OK");
    });
    EXPECT_EQ(showMessage(window.get(), "Show me", "Text"), "OK");
}

}  // namespace
}  // namespace cellora
