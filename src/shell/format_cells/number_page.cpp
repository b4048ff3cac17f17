// The Number tab: the category list, the sample and the options of the chosen category. Most
// categories set a code as soon as they are chosen and again on every change of an option.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "format/format_code.h"
#include "format/number_format.h"
#include "shell/dialogs/form.h"
#include "shell/format_cells/format_cells_dialog.h"

namespace cellora {

namespace {

constexpr int CategoryListHeight = 200;
constexpr int CustomListHeight = 120;

// Formats the value with the code through formatValue; each FillMarker character in the result is
// shown as a single plain space.
QString rendered(const Value& v, const QString& code) {
    QString text = QString::fromStdU16String(formatValue(v, code.toStdU16String()).text);
    return text.replace(QChar(FillMarker), u' ');
}

void clearLayout(QLayout* layout) {
    // Takes items from the front until the layout is empty, recursing into nested layouts;
    // deleting the item then frees the item itself, which for a nested layout is that layout.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Gone from the dialog at once (lookups by name must not find it), freed later.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

QLabel* note(const char* text) {
    QLabel* label = plainLabel(QString::fromUtf8(text));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Builds only the two columns; the options area stays empty until chooseCategory fills it.
QWidget* FormatCellsForm::numberPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page.number"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(14);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(plainLabel(QStringLiteral("Category:")));
    categoryList = listBox(QStringLiteral("category"), CategoryListHeight);
    categoryList->setFixedWidth(130);
    // Rows follow numberCategories, so a row index maps straight to a category.
    for (NumberCategory c : numberCategories()) categoryList->addItem(categoryName(c));
    connect(categoryList, &QListWidget::currentRowChanged, this, [this](int r) {
        // A row of -1 arrives when the selection is cleared and is ignored. Choosing the same
        // category again rebuilds only when the options area is still empty, which is the case the
        // first time.
        if (r < 0 || r >= int(numberCategories().size())) return;
        const NumberCategory chosen = numberCategories()[std::size_t(r)];
        if (chosen != category || !optionsLayout->count()) chooseCategory(chosen);
    });
    left->addWidget(categoryList);
    left->addStretch(1);
    row->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    QGroupBox* sampleBox = fieldset(QStringLiteral("Sample"));
    sample = plainLabel(QString());
    sample->setObjectName(QStringLiteral("sample"));
    sampleBox->layout()->addWidget(sample);
    right->addWidget(sampleBox);
    optionsHost = new QWidget;
    optionsLayout = new QVBoxLayout(optionsHost);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->setSpacing(6);
    right->addWidget(optionsHost, 1);
    row->addLayout(right, 1);
    return page;
}

void FormatCellsForm::chooseCategory(NumberCategory chosen, bool initial) {
    category = chosen;
    // Options are re-read from the current working code on each switch; for example, moving from a
    // euro currency code with 2 decimals to Number starts with 2 decimals and the separator on.
    options = optionsOf(state.code(), chosen);
    {
        // Blocks the list's signals so that selecting the row does not call the currentRowChanged
        // handler, and through it chooseCategory, again.
        const QSignalBlocker quiet(categoryList);
        categoryList->setCurrentRow(int(chosen));
    }
    buildNumberOptions(initial);
    changed();
}

void FormatCellsForm::rebuildCode(bool initial) {
    const QString code = buildCode(category, options);
    // List categories build an empty code, so their working code is left as it is.
    if (!code.isEmpty()) state.setCode(code, initial);
    changed();
}

void FormatCellsForm::buildNumberOptions(bool initial) {
    using C = NumberCategory;
    // Removes the previous category's controls before the new ones are added below.
    clearLayout(optionsLayout);
    const auto decimalsRow = [this] {
        QLineEdit* field =
            textField(QStringLiteral("decimals"), QString::number(options.decimals), 60);
        // textEdited fires only on typing, not on setText, so the rewrite below does not loop back
        // here.
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
            options.decimals = parseDecimals(text);
            rebuildCode();
        });
        // Once editing ends, the field shows the clamped value: typing "45" writes 30 decimals,
        // and the field then reads 30.
        connect(field, &QLineEdit::editingFinished, field,
                [this, field] { field->setText(QString::number(options.decimals)); });
        optionsLayout->addWidget(formRow(QStringLiteral("Decimal places:"), {field}));
    };
    const auto symbolRow = [this] {
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("symbol"));
        box->addItems(symbolEntries());
        // A symbol missing from the list selects index 0 ("$"). The handler is connected
        // afterwards, so this first selection writes nothing.
        box->setCurrentIndex(std::max(0, int(symbolEntries().indexOf(options.symbol))));
        connect(box, &QComboBox::currentIndexChanged, this, [this, box](int) {
            options.symbol = box->currentText();
            rebuildCode();
        });
        optionsLayout->addWidget(formRow(QStringLiteral("Symbol:"), {box}));
    };
    const auto negativeList = [this] {
        optionsLayout->addWidget(plainLabel(QStringLiteral("Negative numbers:")));
        QListWidget* list = listBox(QStringLiteral("negative"), 84);
        list->addItems(negativeEntries());
        // Selected before the connection is made, so the starting row does not rebuild the code.
        list->setCurrentRow(options.negative);
        connect(list, &QListWidget::currentRowChanged, this, [this](int r) {
            if (r < 0) return;
            options.negative = r;
            rebuildCode();
        });
        optionsLayout->addWidget(list);
    };
    // A list of codes; the entry equal to the working code is selected, otherwise the first
    // entry is chosen (and set).
    const auto codeList = [this, initial](const QStringList& codes, const QStringList& labels,
                                          int height) {
        optionsLayout->addWidget(plainLabel(QStringLiteral("Type:")));
        QListWidget* list = listBox(QStringLiteral("type"), height);
        list->addItems(labels);
        // When the working code is not among the codes of a Date, Time or Fraction list, the first
        // code is written: choosing Time while the code is "0.00" sets "h:mm AM/PM".
        const qsizetype at = codes.indexOf(state.code());
        if (category != C::Custom) {
            if (at < 0) state.setCode(codes.front(), initial);
            list->setCurrentRow(at < 0 ? 0 : int(at));
        } else if (at >= 0) {
            list->setCurrentRow(int(at));
        }
        optionsLayout->addWidget(list);
        return list;
    };
    // Renders the dialog's list sample with each code, so the labels run index for index with the
    // codes.
    const auto listed = [](const QStringList& codes, const Value& v) {
        QStringList out;
        for (const QString& code : codes) out << rendered(v, code);
        return out;
    };

    switch (category) {
        case C::General:
            state.setCode(QStringLiteral("General"), initial);
            optionsLayout->addWidget(note("General format cells have no specific number format."));
            break;
        case C::Number: {
            decimalsRow();
            auto* separator = new QCheckBox(QStringLiteral("Use 1000 Separator (,)"));
            separator->setObjectName(QStringLiteral("separator"));
            separator->setChecked(options.separator);
            connect(separator, &QCheckBox::toggled, this, [this](bool on) {
                options.separator = on;
                rebuildCode();
            });
            optionsLayout->addWidget(separator);
            negativeList();
            // Writes the built code at once, so choosing the category changes the code even before
            // any option is touched.
            rebuildCode(initial);
            break;
        }
        case C::Currency:
            decimalsRow();
            symbolRow();
            negativeList();
            rebuildCode(initial);
            break;
        case C::Accounting:
            decimalsRow();
            symbolRow();
            // No negative-number list here, since buildCode ignores the negative style for
            // Accounting.
            rebuildCode(initial);
            break;
        case C::Percentage:
        case C::Scientific:
            decimalsRow();
            rebuildCode(initial);
            break;
        case C::Date:
        case C::Time:
        case C::Fraction: {
            const QStringList codes = listedCodes(category);
            const QStringList labels =
                category == C::Fraction ? fractionLabels() : listed(codes, state.listSample);
            QListWidget* list = codeList(codes, labels, 150);
            // Connected after the list's first selection, so only the user's later picks set a
            // code; row r maps to codes[r] because the labels run parallel to the codes.
            connect(list, &QListWidget::currentRowChanged, this, [this, codes](int r) {
                if (r < 0 || r >= codes.size()) return;
                state.setCode(codes[r]);
                changed();
            });
            break;
        }
        case C::Text:
            state.setCode(QStringLiteral("@"), initial);
            optionsLayout->addWidget(
                note("Text format cells are treated as text even when a number is in the cell. "
                     "The cell is displayed exactly as entered."));
            break;
        case C::Custom: {
            optionsLayout->addWidget(plainLabel(QStringLiteral("Type:")));
            // The field starts with the working code. When that code is not in the list, no row is
            // selected.
            QLineEdit* field = textField(QStringLiteral("custom"), state.code());
            optionsLayout->addWidget(field);
            const QStringList codes = customCodes();
            QListWidget* list = listBox(QStringLiteral("type"), CustomListHeight);
            list->addItems(codes);
            if (const qsizetype at = codes.indexOf(state.code()); at >= 0)
                list->setCurrentRow(int(at));
            connect(list, &QListWidget::currentRowChanged, this, [this, codes, field](int r) {
                if (r < 0 || r >= codes.size()) return;
                // setText does not emit textEdited, so copying the picked code into the field does
                // not trigger the field's handler.
                field->setText(codes[r]);
                state.setCode(codes[r]);
                changed();
            });
            connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
                // Clearing the field stores "General" rather than an empty code.
                state.setCode(text.isEmpty() ? QStringLiteral("General") : text);
                changed();
            });
            optionsLayout->addWidget(list);
            break;
        }
    }
    // Pushes the options to the top of the area.
    optionsLayout->addStretch(1);
}

}  // namespace cellora
