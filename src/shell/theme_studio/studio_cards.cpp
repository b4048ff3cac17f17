/*
 * Draws the pictures of the Appearance panel and builds the clickable cards and tiles that show
 * them. animationStill renders an animation preview into an image and keeps it in a process-wide
 * cache, keyed by the animation id, the look colours it is given and the size. paintThemeMiniature
 * paints a look's bar, ribbon and sheet, and lays that still over the sheet when the look's
 * animation is known. themeCard and pictureTile wrap such painting in a FaceButton, whose painter
 * lambda runs on every repaint with the hover state. Both use paintFrame for the hover fill and
 * the accent frame, and paintCaption for the elided label underneath.
 */
#include "shell/theme_studio/studio_cards.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "appearance/animations.h"
#include "appearance/colors.h"
#include "appearance/gradient_fill.h"
#include "shell/theme_studio/studio_controls.h"
#include "shell/widgets/icons.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// Upper bound on cached stills; reaching it empties the whole cache at once rather than evicting
// one entry.
constexpr int MaxStills = 48;
// Height in pixels of a theme card's miniature; the card adds 6 pixels of padding and the caption
// row to it.
constexpr int Miniature = 80;
// Height of the caption row, shared by theme cards and picture tiles.
constexpr int CaptionHeight = 22;
// The delete mark is red in every look, like the close cross of a title bar.
const QColor DeleteRed(0xc4, 0x2b, 0x1c);

// The face every card and tile shares: the hover colour under the pointer, the accent frame
// when current.
void paintFrame(QPainter& p, const QRect& r, bool current, bool hovered) {
    const UiColors& ui = uiColors();
    // The look's corner radius is held between 2 and 7 pixels, so a radius of 12 draws as 7 and a
    // radius of 0 as 2.
    const double radius = std::clamp(ui.radius, 2, 7);
    if (hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(ui.hover);
        p.drawRoundedRect(QRectF(r), radius, radius);
    }
    if (current) {
        p.setPen(QPen(ui.accent, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2-pixel pen, centred on the path, falls inside the widget
        // instead of being half cut off at its edge.
        p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), radius, radius);
    }
}

void paintCaption(QPainter& p, const QRect& r, const QString& text) {
    p.setFont(uiFont());
    p.setPen(uiColors().text);
    // A name wider than the caption is cut with an ellipsis at the right, never wrapped.
    p.drawText(r, Qt::AlignCenter, p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
}

}  // namespace

QImage animationStill(const QString& id, const Look& look, QSize size) {
    // Function-local static: one cache shared by every caller, filled lazily on misses.
    static QHash<QString, QImage> cache;
    // The key joins, with '|', the animation id, the accent and bar colours, the wallpaper mode
    // and its two colours, whether the look is dark, and the width and height. Looks that agree on
    // all of these share one still.
    const QString key = QStringList{id,
                                    look.c.accent,
                                    look.c.bar,
                                    look.wall.mode,
                                    look.wall.a,
                                    look.wall.b,
                                    QString::number(isDarkLook(look)),
                                    QString::number(size.width()),
                                    QString::number(size.height())}
                            .join(u'|');
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    // With 48 entries stored, the next miss clears all 48 before inserting, so the cache never
    // holds more than MaxStills images.
    if (cache.size() >= MaxStills) cache.clear();
    QImage still(size, QImage::Format_ARGB32_Premultiplied);
    drawAnimationPreview(still, id, look);
    cache.insert(key, still);
    // The returned QImage shares its pixel data with the cached copy until either of them is
    // modified.
    return still;
}

// Bands are stacked from the top: an 11-pixel bar, an 11-pixel ribbon, then the sheet over the
// rest. In an 80-pixel card box the sheet is 58 pixels tall, the same height as the still drawn
// onto it.
void paintThemeMiniature(QPainter& p, const QRectF& box, const Look& theme) {
    // save/restore limit the rounded clip to the fills; the border is stroked after restore, so
    // the clip path does not cut its own outline.
    p.save();
    QPainterPath frame;
    // The half-pixel inset puts the 1-pixel outline drawn at the end on pixel centres.
    frame.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setClipPath(frame);
    const QRectF bar(box.left(), box.top(), box.width(), 11);
    const QRectF ribbon(box.left(), box.top() + 11, box.width(), 11);
    const QRectF sheet(box.left(), box.top() + 22, box.width(), box.height() - 22);
    if (theme.barGrad.on) {
        p.fillRect(bar, angledGradient(bar, theme.barGrad.angle, toColor(theme.c.bar),
                                       toColor(theme.barGrad.to)));
    } else {
        p.fillRect(bar, toColor(theme.c.bar));
    }
    p.fillRect(ribbon, toColor(theme.c.ribbon));
    const bool decorated = isDecorated(theme);
    // A gradient wallpaper is shown only on a decorated look; in every other case the sheet gets
    // its plain sheet colour.
    if (decorated && theme.wall.mode == u"gradient") {
        p.fillRect(sheet, angledGradient(sheet, theme.wall.angle, toColor(theme.wall.a),
                                         toColor(theme.wall.b)));
    } else {
        p.fillRect(sheet, toColor(theme.c.sheet));
    }
    // The still is always 136 by 58 and placed at the sheet's top-left, so any part past a
    // narrower sheet is trimmed by the clip.
    if (findAnimation(theme.anim.id)) {
        const QImage still = animationStill(theme.anim.id, theme, QSize(136, 58));
        p.drawImage(QRectF(sheet.topLeft(), QSizeF(136, 58)), still);
    }
    // The half-pixel offsets keep the cell's 1-pixel grid-colour outline crisp. On a decorated
    // look the cell is hollow, so the wallpaper or still shows through; otherwise it is filled
    // with the sheet colour.
    const QRectF cell(sheet.left() + 8.5, sheet.top() + 7.5, 54, 22);
    p.setPen(toColor(theme.c.grid));
    p.setBrush(decorated ? QBrush(Qt::NoBrush) : QBrush(toColor(theme.c.sheet)));
    p.drawRect(cell);
    p.fillRect(QRectF(cell.left() + 8, cell.top() + 5, 22, 4), toColor(theme.c.sel));
    p.restore();
    // Set after restore(), so the outline is drawn antialiased and the hint stays set on the
    // caller's painter afterwards.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(toColor(theme.c.border));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
}

FaceButton* themeCard(const Look& theme, bool current, int width, QWidget* parent,
                      std::function<void()> onPick, std::function<void()> onDelete) {
    // Height is the miniature and caption plus 6 pixels of padding, 4 above the miniature and 2
    // below the caption: 6 + 80 + 22 = 108.
    const QSize size(width, 6 + Miniature + CaptionHeight);
    auto* card = new FaceButton(
        size,
        [theme, current](QPainter& p, const QRect& r, bool hovered) {
            paintFrame(p, r, current, hovered);
            paintThemeMiniature(p, QRectF(r.left() + 4, r.top() + 4, r.width() - 8, Miniature),
                                theme);
            paintCaption(p,
                         QRect(r.left() + 4, r.top() + 4 + Miniature, r.width() - 8, CaptionHeight),
                         theme.name);
        },
        parent);
    card->setToolTip(theme.name);
    card->setAccessibleName(theme.name);
    // The card is the context object, so the pick callback is disconnected when the card is
    // destroyed.
    QObject::connect(card, &QAbstractButton::clicked, card, std::move(onPick));
    // An empty onDelete, the default, leaves the card without a delete mark.
    if (onDelete) {
        // The mark is a child of the card, so it is deleted with it and positioned in the card's
        // coordinates.
        auto* mark = new FaceButton(
            QSize(17, 17),
            [](QPainter& p, const QRect& r, bool) {
                p.setPen(Qt::NoPen);
                p.setBrush(DeleteRed);
                p.drawEllipse(QRectF(r));
                paintIcon(p, QStringLiteral("close"), QRectF(r), 11, Qt::white);
            },
            card);
        mark->setToolTip(QStringLiteral("Delete theme"));
        mark->setAccessibleName(QStringLiteral("Delete theme"));
        mark->setObjectName(QStringLiteral("deleteTheme"));
        // Top-right corner, 6 pixels in from the top and right edges of a card of the given width.
        mark->move(width - 17 - 6, 6);
        // Starts hidden; the card's hoverChanged signal then shows it while the pointer is over
        // the card and hides it again on leave.
        mark->hide();
        QObject::connect(card, &FaceButton::hoverChanged, mark, &QWidget::setVisible);
        QObject::connect(mark, &QAbstractButton::clicked, card, std::move(onDelete));
    }
    return card;
}

FaceButton* pictureTile(const QString& label, QSize picture, bool current, QWidget* parent,
                        std::function<void(QPainter&, const QRect&)> paintPicture) {
    // The tile is the picture plus 4 pixels on each side, plus the caption row: a 60×40 picture
    // gives a 68×70 tile.
    const QSize size(picture.width() + 8, picture.height() + 8 + CaptionHeight);
    auto* tile = new FaceButton(
        size,
        [=](QPainter& p, const QRect& r, bool hovered) {
            paintFrame(p, r, current, hovered);
            const QRect area(r.left() + 4, r.top() + 4, picture.width(), picture.height());
            p.save();
            QPainterPath clip;
            clip.addRoundedRect(QRectF(area), 3, 3);
            // The caller's drawing is clipped to the rounded picture area, and restore() drops
            // that clip before the border and caption are drawn.
            p.setClipPath(clip);
            paintPicture(p, area);
            p.restore();
            p.setPen(uiColors().border);
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            // The caption starts just under the picture, with 2-pixel side margins where the
            // picture has 4.
            paintCaption(p, QRect(r.left() + 2, area.bottom() + 1, r.width() - 4, CaptionHeight),
                         label);
        },
        parent);
    tile->setToolTip(label);
    tile->setAccessibleName(label);
    return tile;
}

}  // namespace cellora
