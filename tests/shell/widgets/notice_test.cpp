#include "shell/widgets/notice.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "tests/shell/widgets/widget_harness.h"

namespace cellora {
namespace {

using widgettest::makeWindow;

TEST(Notice, ANewNoticeReplacesTheTextAndRestartsItsTime) {
    auto window = makeWindow();
    EXPECT_EQ(currentToast(window.get()), "");
    showToast(window.get(), "Saved Book1.xlsx");
    EXPECT_EQ(currentToast(window.get()), "Saved Book1.xlsx");
    QTest::qWait(500);
    showToast(window.get(), "Saved Book2.xlsx");
    EXPECT_EQ(currentToast(window.get()), "Saved Book2.xlsx");
    // Past the first notice's 2,600 ms, the second still shows...
    QTest::qWait(NoticeMs - 400);
    EXPECT_EQ(currentToast(window.get()), "Saved Book2.xlsx");
    // ...and goes 2,600 ms after it was shown (later only on a loaded machine).
    EXPECT_TRUE(QTest::qWaitFor([&] { return currentToast(window.get()).isEmpty(); }, 2000));
}

TEST(Notice, SitsAboveTheBottomAndLetsThePointerThrough) {
    auto window = makeWindow();
    auto* under = new QPushButton("Under", window.get());
    under->setGeometry(300, 500, 200, 60);
    under->show();
    int clicks = 0;
    QObject::connect(under, &QPushButton::clicked, [&] { ++clicks; });
    showToast(window.get(), "Copied");
    QWidget* notice = window->findChild<QWidget*>("cellora-notice");
    ASSERT_NE(notice, nullptr);
    // The slide-in lasts a fixed time on the clock; a loaded machine may see it end late.
    const auto opaque = [&] {
        return notice->grab().toImage().pixelColor(notice->width() / 2, 2) ==
               QColor(0x33, 0x33, 0x33);
    };
    EXPECT_TRUE(QTest::qWaitFor(opaque, 2000));
    EXPECT_EQ(notice->geometry().bottom() + 1, 600 - 60);
    EXPECT_NEAR(notice->x() + notice->width() / 2.0, 400, 1);
    // A click on the notice reaches the button beneath it.
    const QPoint onNotice = notice->geometry().center();
    ASSERT_TRUE(under->geometry().contains(onNotice));
    QTest::mouseClick(window->childAt(onNotice), Qt::LeftButton, {},
                      window->childAt(onNotice)->mapFrom(window.get(), onNotice));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace cellora
