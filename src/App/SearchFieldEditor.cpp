#include "SearchFieldEditor.h"

#include <QLineEdit>

SearchFieldEditor::SearchFieldEditor(QLineEdit& field)
    : field(field) {}

bool SearchFieldEditor::isEditing() const {
    return field.window()->focusWidget() == &field;
}

// On a window without the keyboard focus this only makes the field the window's focus widget.
void SearchFieldEditor::makeFirstResponder() {
    field.setFocus(Qt::OtherFocusReason);
}

void SearchFieldEditor::makeEditing() {
    if (isEditing())
        return;
    makeFirstResponder();
    field.end(false);
}

void SearchFieldEditor::insertText(const QString& text) {
    makeEditing();
    field.insert(text);
}

void SearchFieldEditor::appendText(const QString& text) {
    makeFirstResponder();
    field.end(false);
    field.insert(text);
}

void SearchFieldEditor::deleteBackward() {
    if (field.text().isEmpty())
        return;
    makeEditing();
    field.backspace();
}
