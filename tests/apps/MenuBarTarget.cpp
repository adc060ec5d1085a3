// A Qt Widgets application with a menu bar, as KDE applications have, for the tests that check
// which keys it sees: a lone Alt press and release puts its menu bar in keyboard mode, and the
// next letter then opens a menu instead of being typed. One line edit, focused; Return prints
// what it holds on its own line and empties it. The menu bar taking the keyboard and every menu
// opening are printed too. Usage: mq_menu_bar_target <window title> [style]; the style defaults
// to "Windows", one of Qt's own styles that move to the menu bar on Alt as KDE's Breeze does.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>

#include <cstdio>

namespace {

void printLine(const QString& line) {
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

void addMenu(QMenuBar* menuBar, const QString& title, const QStringList& entries) {
    QMenu* menu = menuBar->addMenu(title);
    for (const QString& entry : entries)
        menu->addAction(entry);
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [menu] { printLine(QStringLiteral("menu opened: ") + menu->title()); });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString styleName =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Windows");
    if (QStyle* style = QStyleFactory::create(styleName))
        QApplication::setStyle(style);
    else
        return 2;
    QMainWindow window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    addMenu(window.menuBar(), QStringLiteral("&File"),
            {QStringLiteral("&Open"), QStringLiteral("&Quit")});
    addMenu(window.menuBar(), QStringLiteral("&Edit"), {QStringLiteral("&Undo")});
    auto* field = new QLineEdit(&window);
    window.setCentralWidget(field);
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] {
        printLine(field->text());
        field->clear();
    });
    QObject::connect(&app, &QApplication::focusChanged, &app, [&window](QWidget*, QWidget* now) {
        if (now == window.menuBar())
            printLine(QStringLiteral("menu bar took the keyboard"));
    });
    window.resize(360, 90);
    window.show();
    field->setFocus();
    printLine(QStringLiteral("ready"));
    return app.exec();
}
