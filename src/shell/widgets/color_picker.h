#pragma once
// The colour picker: a pop-up under a control with a none-entry, 60 theme colours (ten base
// colours in six tints), ten standard colours and "More Colors…", which opens the platform's
// colour chooser and follows it live.

#include <QString>
#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace cellora {

inline constexpr std::array<const char*, 10> BaseThemeColors = {
    "#ffffff", "#000000", "#e7e6e6", "#44546a", "#4472c4",
    "#ed7d31", "#a5a5a5", "#ffc000", "#5b9bd5", "#70ad47"};
inline constexpr std::array<const char*, 10> StandardColors = {
    "#c00000", "#ff0000", "#ffc000", "#ffff00", "#92d050",
    "#00b050", "#00b0f0", "#0070c0", "#002060", "#7030a0"};

// Darkens each channel to channel × (1 + factor) for factor < 0, lightens it to
// channel + (255 − channel) × factor for factor > 0; rounded, clamped, lower-case "#rrggbb".
QString tintColor(const QString& hex, double factor);
// The theme colour of the picker's swatch at (row 0..5, column 0..9).
QString themeSwatch(int row, int column);

struct PickColorOptions {
    QString noneLabel;                                   // "No Fill", "Automatic", "No Color"
    std::function<void(std::optional<QString>)> onPick;  // "#rrggbb", or nothing for the none-entry
};
void pickColor(QWidget* control, PickColorOptions options);

}  // namespace cellora
