#include "MessageBoxAlert.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconOf(AlertContent::Style style) {
    switch (style) {
    case AlertContent::Style::Informational:
        return QMessageBox::Information;
    case AlertContent::Style::Warning:
        return QMessageBox::Warning;
    case AlertContent::Style::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// QMessageBox guesses rich text and opens links itself, whatever their scheme; neither may
// happen to words from the network.
void showAsPlainText(QMessageBox& box) {
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
}

} // namespace

std::optional<int> MessageBoxAlert::run(const AlertContent& content) {
    QMessageBox box(iconOf(content.style), QStringLiteral("Marblequill"), content.messageText);
    box.setInformativeText(content.informativeText);
    const QStringList titles =
        content.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : content.buttons;
    QList<QAbstractButton*> buttons;
    for (const QString& title : titles)
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole
                                                              : QMessageBox::RejectRole));
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(buttons.last());
    showAsPlainText(box);
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    if (chosen < 0)
        return std::nullopt;
    return static_cast<int>(chosen);
}
