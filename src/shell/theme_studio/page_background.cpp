// The Background and Motion pages: the wallpaper (none, a gradient or a picture), the texture,
// the animated background and its tuning, and the see-through section both pages end with.

#include <QFileDialog>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "appearance/animations.h"
#include "appearance/colors.h"
#include "appearance/gradient_fill.h"
#include "appearance/picture.h"
#include "appearance/textures.h"
#include "appearance/wallpaper.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/theme_studio/studio_cards.h"
#include "shell/theme_studio/studio_controls.h"
#include "shell/theme_studio/theme_studio.h"
#include "shell/widgets/notice.h"
#include "shell/widgets/push_button.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// The start and end colours of one gradient swatch, as strings that are turned into colours for
// painting and stored as the wallpaper's a and b when picked.
struct Preset {
    const char* a;
    const char* b;
};
// Twelve presets, laid out six to a row, so they fill two rows.
constexpr Preset Presets[] = {
    {"#ff9a6b", "#d8347f"}, {"#1fa2ff", "#12d8a5"}, {"#7f53ff", "#ef5fa7"}, {"#f6d365", "#fda085"},
    {"#0f2027", "#2c5364"}, {"#141e30", "#35577d"}, {"#2b1055", "#7597de"}, {"#42275a", "#b6657f"},
    {"#134e5e", "#71b280"}, {"#232526", "#5a6066"}, {"#fdfbfb", "#dfe7ee"}, {"#ffecd2", "#fcb69f"}};
// The spacing between tiles; tileWidth subtracts the same gap, so the tiles and the spacing add up
// to at most ContentWidth.
constexpr int Gap = 6;

// The tiles may be created without a parent, so each one is handed to the grid here. Placement is
// row-major: with perRow 6, tile 7 lands at row 7 / 6 = 1, column 7 % 6 = 1.
QWidget* tileGrid(QWidget* parent, const std::vector<QWidget*>& tiles, int perRow) {
    auto* grid = new QWidget(parent);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Gap);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        tiles[i]->setParent(grid);
        layout->addWidget(tiles[i], int(i) / perRow, int(i) % perRow, Qt::AlignLeft | Qt::AlignTop);
    }
    return grid;
}

// Splits the content width among perRow tiles after taking out the gaps between them. For a
// ContentWidth of 400 and six per row this is (400 - 5 * 6) / 6 = 61; integer division drops the
// remainder.
int tileWidth(int perRow) {
    return (ContentWidth - (perRow - 1) * Gap) / perRow;
}

}  // namespace

// ---- Background -------------------------------------------------------------------------------

QWidget* ThemeStudio::buildBackgroundPage() {
    // Which controls appear depends on the look as it stands when the page is built, so the
    // gradient and picture controls only change when the page is built again.
    auto* page = new QWidget;
    QVBoxLayout* column = pageLayout(page);
    const Look& look = app_.look;

    auto* wall = new StudioSection(QStringLiteral("Wallpaper"), true, page);
    // Maps the stored mode to a segment: "gradient" to 1, "image" to 2, and any other value,
    // including "none", to 0.
    const int modeIndex = look.wall.mode == u"gradient" ? 1 : look.wall.mode == u"image" ? 2 : 0;
    auto* mode = new Segmented(
        {QStringLiteral("None"), QStringLiteral("Gradient"), QStringLiteral("Picture")}, modeIndex,
        wall);
    // Picking Picture does not set the mode here: choosePicture switches to image mode only after
    // a picture is read and stored, and calls redraw on cancel or failure.
    connect(mode, &Segmented::chosen, this, [this](int index) {
        if (index == 2) return choosePicture();
        edit(
            [index](Look& l) {
                l.wall.mode = index == 1 ? QStringLiteral("gradient") : QStringLiteral("none");
                // Only the gradient mode applies the see-through defaults; choosing None just
                // clears the mode.
                if (index == 1) applySeeThroughDefaults(l);
            },
            true);
    });
    wall->add(mode);
    if (look.wall.mode == u"gradient") {
        std::vector<QWidget*> presets;
        const int w = tileWidth(6);
        for (const Preset& preset : Presets) {
            const QString a = QLatin1String(preset.a), b = QLatin1String(preset.b);
            auto* swatch = new FaceButton(
                QSize(w, 26),
                [a, b](QPainter& p, const QRect& r, bool hovered) {
                    // The swatch corners follow the theme's rounding but are held between 2 and 7,
                    // so a radius of 0 still draws 2 and 12 draws 7.
                    const double radius = std::clamp(uiColors().radius, 2, 7);
                    p.setPen(hovered ? QPen(uiColors().text, 1.5) : QPen(uiColors().border));
                    // The preview always uses a 135-degree gradient, whatever direction the look
                    // currently has.
                    p.setBrush(angledGradient(r, 135, toColor(a), toColor(b)));
                    // The half-pixel inset keeps the one-pixel outline inside the tile instead of
                    // being cut at its edges.
                    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
                },
                nullptr);
            swatch->setToolTip(QStringLiteral("Use this gradient"));
            swatch->setAccessibleName(a + u' ' + b);
            // A click writes both ends of the gradient in one edit.
            connect(swatch, &QAbstractButton::clicked, this, [this, a, b] {
                edit(
                    [&](Look& l) {
                        l.wall.a = a;
                        l.wall.b = b;
                    },
                    true);
            });
            presets.push_back(swatch);
        }
        wall->add(tileGrid(wall, presets, 6));
        auto* start = new ColorControl(look.wall.a);
        start->setObjectName(QStringLiteral("wallStart"));
        wall->add(new ControlRow(QStringLiteral("Start color"), start, wall));
        connect(start, &ColorControl::changed, this,
                [this](const QString& c) { edit([&](Look& l) { l.wall.a = c; }); });
        auto* end = new ColorControl(look.wall.b);
        end->setObjectName(QStringLiteral("wallEnd"));
        wall->add(new ControlRow(QStringLiteral("End color"), end, wall));
        connect(end, &ColorControl::changed, this,
                [this](const QString& c) { edit([&](Look& l) { l.wall.b = c; }); });
        // Switching Radial passes true to edit, like the other choices on this page; the Direction
        // slider below exists only for a linear gradient.
        auto* radial = new SwitchRow(QStringLiteral("Radial"), look.wall.radial, wall);
        connect(radial, &SwitchRow::toggled, this,
                [this](bool on) { edit([on](Look& l) { l.wall.radial = on; }, true); });
        wall->add(radial);
        if (!look.wall.radial) {
            // Direction runs from 0 to 360 degrees in steps of 5.
            auto* angle = new SliderRow(QStringLiteral("Direction"), 0, 360, 5, look.wall.angle,
                                        QStringLiteral("°"), wall);
            connect(angle, &SliderRow::moved, this,
                    [this](double v) { edit([v](Look& l) { l.wall.angle = v; }); });
            wall->add(angle);
        }
    } else if (look.wall.mode == u"image") {
        auto* another = new PushButton(QStringLiteral("Choose another picture"), false, wall);
        connect(another, &QAbstractButton::clicked, this, &ThemeStudio::choosePicture);
        wall->add(another);
    }
    column->addWidget(wall);

    auto* texture = new StudioSection(QStringLiteral("Texture"), false, page);
    std::vector<QWidget*> tiles;
    // Texture tiles are laid out four to a row, with the picture 8 pixels narrower than the tile
    // and 40 high.
    const QSize picture(tileWidth(4) - 8, 40);
    const QColor sheet = toColor(look.c.sheet);
    // The dark flag picks which variant of each texture image the previews show.
    const bool dark = isDarkLook(look);
    // Captures by reference because it is called only while this function runs; the paint lambda
    // it creates copies id, sheet and dark instead.
    const auto addTile = [&](const QString& id, const QString& label) {
        auto* tile = pictureTile(label, picture, look.texture.id == id, nullptr,
                                 [id, sheet, dark](QPainter& p, const QRect& r) {
                                     p.fillRect(r, sheet);
                                     const QImage tileImage = textureTile(id, dark);
                                     // With no image for the id, as for None, the tile shows the
                                     // plain sheet colour.
                                     if (tileImage.isNull()) return;
                                     p.setOpacity(0.55);
                                     // Anchoring the brush at the tile's corner makes the repeated
                                     // image start at that corner.
                                     p.setBrushOrigin(r.topLeft());
                                     p.fillRect(r, QBrush(tileImage));
                                 });
        connect(tile, &QAbstractButton::clicked, this, [this, id] {
            edit(
                [&](Look& l) {
                    l.texture.id = id;
                    // Any texture other than None applies the see-through defaults; None only
                    // clears the id.
                    if (id != u"none") applySeeThroughDefaults(l);
                },
                true);
        });
        tiles.push_back(tile);
    };
    // The None tile always comes first, followed by every known texture in the order textures()
    // lists them.
    addTile(QStringLiteral("none"), QStringLiteral("None"));
    for (const TextureKind& kind : textures())
        addTile(QLatin1String(kind.id), QLatin1String(kind.label));
    texture->add(tileGrid(texture, tiles, 4));
    // Strength and Size appear only when findTexture finds the current id; Strength runs from 5 to
    // 100 and Size from 50 to 250 in steps of 10.
    if (findTexture(look.texture.id)) {
        auto* strength = new SliderRow(QStringLiteral("Strength"), 5, 100, 1, look.texture.strength,
                                       QStringLiteral("%"), texture);
        connect(strength, &SliderRow::moved, this,
                [this](double v) { edit([v](Look& l) { l.texture.strength = v; }); });
        texture->add(strength);
        auto* size = new SliderRow(QStringLiteral("Size"), 50, 250, 10, look.texture.scale,
                                   QStringLiteral("%"), texture);
        connect(size, &SliderRow::moved, this,
                [this](double v) { edit([v](Look& l) { l.texture.scale = v; }); });
        texture->add(size);
    }
    column->addWidget(texture);
    // The see-through section appears only for a decorated look. The Motion page adds the same
    // section under the same rule.
    if (isDecorated(look)) column->addWidget(seeThroughSection(page));
    column->addStretch(1);
    return page;
}

// Builds a new section on each call, so each page that shows it owns its own sliders. The lower
// limits, 15 for the sheet and 30 for toolbars, keep either from being set fully transparent.
QWidget* ThemeStudio::seeThroughSection(QWidget* parent) {
    const Look& look = app_.look;
    auto* section = new StudioSection(QStringLiteral("See-through"), false, parent);
    auto* sheet = new SliderRow(QStringLiteral("Sheet"), 15, 100, 1, look.sheetAlpha,
                                QStringLiteral("%"), section);
    connect(sheet, &SliderRow::moved, this,
            [this](double v) { edit([v](Look& l) { l.sheetAlpha = v; }); });
    section->add(sheet);
    auto* toolbars = new SliderRow(QStringLiteral("Toolbars"), 30, 100, 1, look.uiAlpha,
                                   QStringLiteral("%"), section);
    connect(toolbars, &SliderRow::moved, this,
            [this](double v) { edit([v](Look& l) { l.uiAlpha = v; }); });
    section->add(toolbars);
    auto* note = new StudioText(QStringLiteral("Lower values show more background. Keep the sheet "
                                               "higher if text gets hard to read."),
                                StudioText::Role::Muted, section);
    note->setWrapping(true);
    section->add(note);
    return section;
}

// ---- Picture ----------------------------------------------------------------------------------

void ThemeStudio::choosePicture() {
    // When the choosePictureFile callable is set, it supplies the path and no file dialog opens.
    const QString path = choosePictureFile
                             ? choosePictureFile()
                             : QFileDialog::getOpenFileName(
                                   &app_.window(), QStringLiteral("Choose a picture"), QString(),
                                   QStringLiteral("Pictures (*.png *.jpg *.jpeg *.webp)"));
    // An empty path, as from a cancelled dialog, leaves the look unchanged.
    if (path.isEmpty()) return redraw();
    const PictureRead read = readPictureFile(path);
    // A too-large picture gets its own message; every other read problem shares the "could not
    // read" one.
    if (read.problem != PictureRead::Problem::None) {
        showToast(&app_.window(), read.problem == PictureRead::Problem::TooLarge
                                      ? QStringLiteral("That picture is too large to open.")
                                      : QStringLiteral("Cellora could not read that picture."));
        return redraw();
    }
    // The image is stored before the mode changes, so a picture that cannot be kept never switches
    // the wallpaper to image mode.
    if (!app_.storeLookImage(pictureDataUrl(read.image), read.image)) {
        showToast(&app_.window(), QStringLiteral("That picture is too large to keep."));
        return redraw();
    }
    edit(
        [](Look& l) {
            l.wall.mode = QStringLiteral("image");
            applySeeThroughDefaults(l);
        },
        true);
    // Runs only after the edit has set image mode, so the stored image is applied to a look that
    // uses it.
    app_.applyLookImage();
}

// ---- Motion -----------------------------------------------------------------------------------

QWidget* ThemeStudio::buildMotionPage() {
    auto* page = new QWidget;
    QVBoxLayout* column = pageLayout(page);
    const Look look = app_.look;

    auto* animated = new StudioSection(QStringLiteral("Animated background"), true, page);
    std::vector<QWidget*> tiles;
    // Two tiles to a row, with the picture keeping a 148 by 84 shape: a width of 140 gives a
    // height of 140 * 84 / 148 = 79.
    const int width = tileWidth(2) - 8;
    const QSize picture(width, width * 84 / 148);
    // Off counts as selected whenever findAnimation does not find the current id, which covers
    // "none" and any unknown id.
    auto* off = pictureTile(QStringLiteral("Off"), picture, !findAnimation(look.anim.id), nullptr,
                            [look](QPainter& p, const QRect& r) {
                                p.fillRect(r, toColor(look.c.sheet));
                                p.setFont(uiFont());
                                p.setPen(toColor(look.c.muted));
                                p.drawText(r, Qt::AlignCenter, QStringLiteral("No animation"));
                            });
    connect(off, &QAbstractButton::clicked, this,
            [this] { edit([](Look& l) { l.anim.id = QStringLiteral("none"); }, true); });
    tiles.push_back(off);
    for (const AnimationKind& kind : animations()) {
        const QString id = QLatin1String(kind.id);
        auto* tile = pictureTile(QLatin1String(kind.label), picture, look.anim.id == id, nullptr,
                                 [id, look, picture](QPainter& p, const QRect& r) {
                                     // The still is rendered from the whole look at paint time, so
                                     // each preview uses the colours of the look as it was when
                                     // the page was built.
                                     p.drawImage(r, animationStill(id, look, picture));
                                 });
        connect(tile, &QAbstractButton::clicked, this, [this, id] {
            edit(
                [&](Look& l) {
                    l.anim.id = id;
                    // Choosing any animation also applies the see-through defaults.
                    applySeeThroughDefaults(l);
                },
                true);
        });
        tiles.push_back(tile);
    }
    animated->add(tileGrid(animated, tiles, 2));
    column->addWidget(animated);

    // Tuning controls appear only when the current id names a known animation: Speed from 25 to
    // 250 and Amount from 25 to 150, both in steps of 5.
    if (findAnimation(look.anim.id)) {
        auto* tune = new StudioSection(QStringLiteral("Tune it"), false, page);
        auto* speed = new SliderRow(QStringLiteral("Speed"), 25, 250, 5, look.anim.speed,
                                    QStringLiteral("%"), tune);
        connect(speed, &SliderRow::moved, this,
                [this](double v) { edit([v](Look& l) { l.anim.speed = v; }); });
        tune->add(speed);
        auto* amount = new SliderRow(QStringLiteral("Amount"), 25, 150, 5, look.anim.amount,
                                     QStringLiteral("%"), tune);
        connect(amount, &SliderRow::moved, this,
                [this](double v) { edit([v](Look& l) { l.anim.amount = v; }); });
        tune->add(amount);
        QStringList labels;
        // If the stored quality matches no level, the second level is shown as chosen. For a
        // match, labels.size() before the append is that level's position.
        int current = 1;
        for (const QualityLevel& level : qualityLevels()) {
            if (look.anim.quality == QLatin1String(level.id)) current = int(labels.size());
            labels << QLatin1String(level.label);
        }
        auto* quality = new Segmented(labels, current);
        connect(quality, &Segmented::chosen, this, [this](int index) {
            // Labels were built in qualityLevels() order, so the segment index maps straight back
            // to its level.
            const QString id = QLatin1String(qualityLevels()[std::size_t(index)].id);
            edit([&](Look& l) { l.anim.quality = id; }, true);
        });
        tune->add(new ControlRow(QStringLiteral("Performance"), quality, tune));
        auto* pause = new SwitchRow(QStringLiteral("Pause when Cellora is not focused"),
                                    look.anim.pauseUnfocused, tune);
        connect(pause, &SwitchRow::toggled, this,
                [this](bool on) { edit([on](Look& l) { l.anim.pauseUnfocused = on; }, true); });
        tune->add(pause);
        // Under reduced motion only a note is added; every tuning control stays available.
        if (app_.wallpaper().reducedMotion()) {
            auto* note = new StudioText(QStringLiteral("System animation effects are off, so the "
                                                       "background stays still."),
                                        StudioText::Role::Muted, tune);
            note->setWrapping(true);
            tune->add(note);
        }
        column->addWidget(tune);
    }
    if (isDecorated(look)) column->addWidget(seeThroughSection(page));

    auto* interfaceSection = new StudioSection(QStringLiteral("Interface"), false, page);
    // This switch covers the interface's own animations and is shown whether or not a background
    // animation is on.
    auto* motion = new SwitchRow(QStringLiteral("Animate menus, dialogs and hover"), look.motion,
                                 interfaceSection);
    connect(motion, &SwitchRow::toggled, this,
            [this](bool on) { edit([on](Look& l) { l.motion = on; }, true); });
    interfaceSection->add(motion);
    column->addWidget(interfaceSection);
    column->addStretch(1);
    return page;
}

}  // namespace cellora
