#pragma once
// Building blocks of the dialogs' bodies: rows of a label and its controls, titled fieldsets,
// plain labels, number and text fields, the red error line and bordered lists. Every text is
// plain text. Controls get an object name so that tests and automation can find them.

#include <QString>
#include <initializer_list>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

namespace cellora {

// Labels of rows are at least this wide, so that the controls line up.
inline constexpr int FormLabelWidth = 90;

QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
QLabel* mutedLabel(const QString& text, QWidget* parent = nullptr);
// The red line under a form that explains why OK did not go through.
QLabel* errorLine(QWidget* parent = nullptr);
QLineEdit* textField(const QString& name, const QString& text, int width = 0);
// A row: the label (at least 90 pixels) then the controls, left to right.
QWidget* formRow(const QString& label, std::initializer_list<QWidget*> controls);
QGroupBox* fieldset(const QString& title);
// A bordered list box with the accent for the chosen entry.
QListWidget* listBox(const QString& name, int height);
// A vertical box for a dialog's body, with the usual spacing.
QWidget* formBody(QBoxLayout** layout);

}  // namespace cellora
