// A Qt Widgets application for the tests to type into: one line edit, focused. Return prints
// what it holds on its own line and empties it. Usage: mq_line_edit_target <window title>
#include <QApplication>
#include <QLineEdit>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    auto* field = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] {
        std::fputs(field->text().toUtf8().append('\n').constData(), stdout);
        std::fflush(stdout);
        field->clear();
    });
    window.resize(320, 60);
    window.show();
    field->setFocus();
    return app.exec();
}
