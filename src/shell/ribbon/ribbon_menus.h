#pragma once
// The menus of the ribbon's controls as data: each entry names the command it runs and its
// argument. They are built from the controller each time a menu opens, so their ticks, names and
// function lists are current; the ribbon turns them into menu rows that run through App::run.

#include <QString>
#include <QVariant>
#include <vector>

#include "shell/ribbon/ribbon_model.h"

namespace cellora {

class App;

struct RibbonMenuEntry {
    QString label;
    QString icon;
    QString shortcut;
    QString cmd;  // empty for a heading, a separator, a submenu or a disabled note
    QVariant arg;
    bool checked = false;
    bool disabled = false;
    bool sep = false;
    QString heading;
    std::vector<RibbonMenuEntry> submenu;
};

std::vector<RibbonMenuEntry> ribbonMenu(RibbonMenu menu, const App& app);

// The function names of a category in menu order, as the function library has them.
std::vector<QString> functionsOf(RibbonMenu category);

}  // namespace cellora
