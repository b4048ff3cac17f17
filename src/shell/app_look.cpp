// The controller's side of the user's look: loading it at start, applying it to every part of
// the window and to the wallpaper behind it, light and dark mode, saving it a moment after the
// last change, and the wallpaper picture kept beside it.

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QStyleHints>
#include <QTimer>

#include "appearance/colors.h"
#include "appearance/derive.h"
#include "appearance/look_store.h"
#include "appearance/picture.h"
#include "appearance/themes.h"
#include "appearance/wallpaper.h"
#include "grid/grid_widget.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/settings_store.h"
#include "shell/theme_studio/theme_studio.h"
#include "shell/widgets/notice.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

constexpr int LookSaveMs = 250;

// With nothing stored the window follows the desktop: dark when the system's window colour is.
bool desktopIsDark() {
    const QColor window = QApplication::palette().color(QPalette::Window);
    return luminance(toHex(window)) < 0.3;
}

}  // namespace

Look App::storedLook() {
    QSettings& store = settingsStore();
    const QVariant stored = store.value(QStringLiteral("cellora.look"));
    if (stored.isValid()) return sanitizeLook(stored.toString().toStdString());
    const QVariant theme = store.value(QStringLiteral("cellora.theme"));
    const bool dark = theme.isValid() ? theme.toString() == u"dark" : desktopIsDark();
    return builtinLook(dark ? QStringLiteral("dark") : QStringLiteral("classic"));
}

void App::setLook(const Look& next) {
    look = next;
    dark = isDarkLook(look);
    const QStringList familiesBefore = uiFont().families();
    setUiColors(uiColorsFor(look));
    applyLookToChrome();
    // Widgets that chose a size or weight of the interface font keep them in the new face.
    if (uiFont().families() != familiesBefore) {
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            const QFont font = w->font();
            if (!w->testAttribute(Qt::WA_SetFont) || font.families() != familiesBefore) continue;
            w->setFont(uiFont(font.pixelSize() > 0 ? font.pixelSize() : 0, font.weight()));
        }
    }
    gridWidget().setTheme(gridThemeFor(look));
    if (wallpaper_) wallpaper_->apply(look, look.wall.mode == u"image" ? lookImage_ : QImage());
    // Widgets read the colours when they paint: every one of them paints again.
    for (QWidget* w : window_->findChildren<QWidget*>()) w->update();
    window_->update();
    if (ribbonRefresh) ribbonRefresh();
    if (!lookSaveTimer_) {
        lookSaveTimer_ = new QTimer(this);
        lookSaveTimer_->setSingleShot(true);
        lookSaveTimer_->setInterval(LookSaveMs);
        connect(lookSaveTimer_, &QTimer::timeout, this, &App::saveLook);
    }
    lookSaveTimer_->start();
}

void App::saveLook() {
    QSettings& store = settingsStore();
    store.setValue(QStringLiteral("cellora.look"), QString::fromStdString(lookToJson(look)));
    store.setValue(QStringLiteral("cellora.theme"),
                   dark ? QStringLiteral("dark") : QStringLiteral("light"));
}

void App::setTheme(bool toDark) {
    if (isDarkLook(look) == toDark) return;
    otherMode[isDarkLook(look)] = look;
    if (const auto it = otherMode.find(toDark); it != otherMode.end()) {
        setLook(it->second);
    } else if (look.id == u"classic" || look.id == u"dark") {
        setLook(builtinLook(toDark ? QStringLiteral("dark") : QStringLiteral("classic")));
    } else {
        setLook(lookInOtherMode(look, toDark));
    }
    studio_->refresh();
}

void App::applyLookImage() {
    const QString stored = settingsStore().value(QStringLiteral("cellora.look.image")).toString();
    lookImage_ = QImage();
    if (!stored.isEmpty()) {
        const PictureRead read = pictureFromDataUrl(stored);
        lookImage_ = read.image;
        // Only a look that shows the picture has anything to tell about it.
        if (read.problem != PictureRead::Problem::None && look.wall.mode == u"image") {
            showToast(window_, read.problem == PictureRead::Problem::TooLarge
                                   ? QStringLiteral("That picture is too large to keep.")
                                   : QStringLiteral("Cellora could not read that picture."));
        }
    }
    wallpaper_->apply(look, look.wall.mode == u"image" ? lookImage_ : QImage());
}

bool App::storeLookImage(const QString& dataUrl, const QImage& image) {
    if (dataUrl.size() > MaxStoredPictureChars) return false;
    QSettings& store = settingsStore();
    store.setValue(QStringLiteral("cellora.look.image"), dataUrl);
    store.sync();
    if (store.status() != QSettings::NoError) return false;
    lookImage_ = image;
    return true;
}

void themeCommand(App& app, const QVariant& arg) {
    app.setTheme(arg.isValid() && !arg.isNull() ? arg.toBool() : !app.dark);
}

void appearanceCommand(App& app, const QVariant& arg) {
    const QString page = arg.toString();
    if (!page.isEmpty()) {
        app.studio().open(page);
    } else {
        app.studio().toggle();
    }
}

}  // namespace cellora
