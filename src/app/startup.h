#pragma once
// Process-wide set-up before the window is built, shared by the program and its tests.

#include <QIcon>

namespace cellora {

// Product "Cellora", version 0.2.1, identifier "app.cellora.desktop".
void setApplicationIdentity();
// Registers the Carlito faces stored in the executable (metric-compatible with Calibri, the
// default cell font); gives how many were registered.
int loadBundledFonts();
// The application mark in the sizes window managers and task bars ask for.
QIcon applicationIcon();

}  // namespace cellora
