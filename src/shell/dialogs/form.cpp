/*
 * Small factories for the widgets the dialogs assemble. Each one returns a new widget that the
 * caller places in a layout; that layout then takes ownership, unless a parent was given here.
 * Every label is forced to plain text. Colours for muted text, errors and list highlights come
 * from uiColors(), so they follow the shared palette. formBody hands its column back through an
 * out-parameter so the caller can fill the widget it returns.
 */
#include "shell/dialogs/form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "shell/widgets/ui_colors.h"

namespace cellora {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text means a sheet or name containing markup such as <b> shows literally instead of
    // being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* mutedLabel(const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, uiColors().muted);
    label->setPalette(palette);
    return label;
}

QLabel* errorLine(QWidget* parent) {
    QLabel* label = plainLabel(QString(), parent);
    label->setObjectName(QStringLiteral("error"));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, uiColors().error);
    label->setPalette(palette);
    return label;
}

QLineEdit* textField(const QString& name, const QString& text, int width) {
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    // A width of 0 or less, the default, leaves the field free to size with its layout.
    if (width > 0) field->setFixedWidth(width);
    return field;
}

QWidget* formRow(const QString& label, std::initializer_list<QWidget*> controls) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // An empty label adds no label widget, so the controls start at the left edge; the statistics
    // dialog relies on this for its per-sheet lines.
    if (!label.isEmpty()) {
        QLabel* text = plainLabel(label);
        text->setMinimumWidth(FormLabelWidth);
        layout->addWidget(text);
    }
    for (QWidget* control : controls) layout->addWidget(control);
    // The trailing stretch takes the spare width, so the controls keep their size and stay on the
    // left.
    layout->addStretch(1);
    return row;
}

QGroupBox* fieldset(const QString& title) {
    auto* box = new QGroupBox(title);
    // The layout is created with the box as parent and installed on it; callers reach it later
    // through box->layout().
    new QVBoxLayout(box);
    return box;
}

QListWidget* listBox(const QString& name, int height) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    list->setFixedHeight(height);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Highlight, uiColors().accent);
    palette.setColor(QPalette::HighlightedText, uiColors().onAccent);
    list->setPalette(palette);
    return list;
}

QWidget* formBody(QBoxLayout** layout) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    *layout = column;
    return body;
}

}  // namespace cellora
