#include "AboutPanel.h"

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QSpacerItem>

std::unique_ptr<QMessageBox> AboutPanel::create() {
    auto panel = std::make_unique<QMessageBox>();
    panel->setWindowTitle(QString::fromLatin1(title));
    panel->setIconPixmap(QIcon::fromTheme(QStringLiteral("marblequill")).pixmap(64));
    panel->setText(QStringLiteral("<b>Marblequill</b> %1<br>A desktop emoji palette.")
                       .arg(QCoreApplication::applicationVersion()));
    panel->setInformativeText(
        QStringLiteral("Search for an emoji with Ctrl+Super+Space and type it into any "
                       "application."));
    panel->setStandardButtons(QMessageBox::Ok);
    // A message box sizes itself to its text and ignores a minimum width of its own; a spacer
    // across its whole grid holds it open.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addItem(new QSpacerItem(minimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return panel;
}

void AboutPanel::run() {
    create()->exec();
}
