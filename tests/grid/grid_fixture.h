#pragma once
// A workbook with one sheet shown in a grid of a fixed size, and helpers to fill it and paint it.

#include <QImage>
#include <QPainter>
#include <string>

#include "core/sheet.h"
#include "core/style.h"
#include "core/workbook.h"
#include "grid/grid.h"
#include "grid/grid_text.h"

namespace cellora::testing {

struct GridFixture {
    Workbook wb;
    Sheet& sheet = *wb.sheets().front();
    Grid grid;

    explicit GridFixture(int width = 800, int height = 600) {
        grid.setWorkbook(&wb);
        grid.setSheet(&sheet);
        grid.resize(width, height);
    }

    void set(int32_t r, int32_t c, Value v, const StyleRecord& style = {}) {
        const StyleId s = style.empty() ? 0 : wb.styleIndex(style);
        wb.setCell(sheet, r, c, CellRecord::ofValue(std::move(v), s));
    }
    void setText(int32_t r, int32_t c, std::u16string_view text, const StyleRecord& style = {}) {
        set(r, c, Value::text(text), style);
    }

    QImage paint() {
        QImage image(grid.W(), grid.H(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter p(&image);
        grid.render(p);
        return image;
    }
};

inline StyleRecord fillStyle(std::u16string color) {
    StyleRecord s;
    s.fill = std::move(color);
    return s;
}

inline bool isDark(QRgb c) {
    return qGray(c) < 110;
}

// Dark pixels inside a rectangle of the image (text ink on a light background).
inline int darkPixels(const QImage& image, const QRectF& area) {
    int n = 0;
    const QRect r = area.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) n += isDark(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

}  // namespace cellora::testing
