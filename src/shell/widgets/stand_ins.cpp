// Stand-ins for the widgets until their own files arrive; removed with that merge.
#include <QPainter>
#include "shell/widgets/color_picker.h"
#include "shell/widgets/dialog.h"
#include "shell/widgets/filter_menu.h"
#include "shell/widgets/icons.h"
#include "shell/widgets/menu.h"
#include "shell/widgets/notice.h"
#include "shell/widgets/ui_colors.h"
namespace cellora {
namespace { UiColors current; DialogResponder responder; QString toast; }
// One file-level UiColors value is returned; it holds default-constructed colours until
// setUiColors copies a set in.
const UiColors& uiColors() { return current; }
void setUiColors(const UiColors& c) { current = c; }
// A default QFont at px pixels, or 12 when px is 0, with the fraction dropped; the look's family
// and size play no part.
QFont uiFont(double px, int weight) { QFont f; f.setPixelSize(int(px ? px : 12)); f.setWeight(QFont::Weight(weight)); return f; }
void showMenuAt(QWidget*, QPoint, std::vector<MenuItem>) {}
void showMenuBelow(QWidget*, std::vector<MenuItem>) {}
// Popup panels handed over are deleted at once. showDialog likewise deletes its content and
// returns null, and the menu calls do nothing.
void showPopupBelow(QWidget*, QWidget* panel) { delete panel; }
void showPopupBelowRight(QWidget*, QWidget* panel) { delete panel; }
void closeMenus(QWidget*) {}
bool menusOpen(const QWidget*) { return false; }
std::vector<QWidget*> openMenus(const QWidget*) { return {}; }
Dialog* showDialog(QWidget*, DialogOptions o) { delete o.content; return nullptr; }
QString showMessage(QWidget*, const QString& title, const QString& text, const QStringList& buttons) {
    // With no buttons given, a single "OK" is offered. A responder that answers chooses the label;
    // otherwise the last button wins, so {"Save", "Cancel"} gives "Cancel".
    QStringList b = buttons.isEmpty() ? QStringList{"OK"} : buttons;
    if (responder) if (auto a = responder({DialogRequest::Kind::Message, title, text, b})) return a->label;
    return b.last();
}
std::optional<QString> showPrompt(QWidget*, const QString& title, const QString& label, const QString&, const std::function<std::optional<QString>(const QString&)>&) {
    // The default text and validator go unused. Only a responder's answer text is returned;
    // otherwise nullopt, as for a cancelled prompt.
    if (responder) if (auto a = responder({DialogRequest::Kind::Prompt, title, label, {"OK", "Cancel"}})) return a->text;
    return std::nullopt;
}
std::vector<Dialog*> openDialogs(const QWidget*) { return {}; }
bool modalOpen(const QWidget*) { return false; }
void setDialogResponder(DialogResponder r) { responder = std::move(r); }
// One toast is remembered for all widgets, and currentToast gives back the last one shown.
void showToast(QWidget*, const QString& t) { toast = t; }
QString currentToast(const QWidget*) { return toast; }
// The colour is returned unchanged, the swatch is always white, icons are empty and hasIcon is
// always false.
QString tintColor(const QString& hex, double) { return hex; }
QString themeSwatch(int, int) { return "#ffffff"; }
void pickColor(QWidget*, PickColorOptions) {}
QPixmap iconPixmap(const QString&, int, double, QColor) { return {}; }
void paintIcon(QPainter&, const QString&, const QRectF&, int, QColor) {}
QIcon iconSet(const QString&, int) { return {}; }
bool hasIcon(const QString&) { return false; }
void showFilterMenu(QWidget*, const FilterMenuContext&, int32_t, const QRect&) {}
}
