#include "Alert.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon icon(Alert::Style style) {
    switch (style) {
    case Alert::Style::Informational:
        return QMessageBox::Information;
    case Alert::Style::Warning:
        return QMessageBox::Warning;
    case Alert::Style::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Alert texts may carry words from outside (an update feed's notes): they are shown as they
// are, never read as markup or as links to open.
void showTextsAsPlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
}

} // namespace

std::optional<int> Alert::runModal(QWidget* parent) const {
    QMessageBox box(icon(style), QString(), message, QMessageBox::NoButton, parent);
    box.setInformativeText(information);
    showTextsAsPlainText(box);
    QList<QPushButton*> added;
    for (const QString& title : buttons) {
        // The first button accepts; the others keep their order after it.
        const auto role = added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        added.append(box.addButton(title, role));
    }
    if (added.isEmpty())
        added.append(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(added.first());
    if (added.size() > 1)
        box.setEscapeButton(added.last());
    box.exec();
    const auto chosen = added.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    if (chosen < 0)
        return std::nullopt;
    return static_cast<int>(chosen);
}
