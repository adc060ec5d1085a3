#pragma once

class QLineEdit;
class QString;

// Edits the picker's search field for keys that reach the picker rather than the field. The
// panel usually does not hold the keyboard focus, so "the field has the focus" means it is the
// panel's focus widget, which Qt keeps per window whether or not the window is active. Every
// edit goes through QLineEdit's own calls, whose textChanged makes the search bar search.
class SearchFieldEditor {
public:
    explicit SearchFieldEditor(QLineEdit& field);

    // The field is the panel's focus widget: typing and Delete edit it in place.
    bool isEditing() const;
    void makeFirstResponder();

    // In place of the selection, or at the caret. A field that is not being edited gets the
    // focus first, with the caret at the end of its text.
    void insertText(const QString& text);
    // At the end of the text, wherever the caret was; the field gets the focus.
    void appendText(const QString& text);
    // Removes the selection, or the character before the caret; nothing on an empty field.
    void deleteBackward();

private:
    void makeEditing();

    QLineEdit& field;
};
