// Holds the clipboard as a Qt application does, until another client takes it: plain text
// and data under further types, as a password manager copies a password with its marker.
// Usage: mq_clipboard_holder <text> [<type>=<data>...]. Prints "holding" once it owns the
// clipboard.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto* contents = new QMimeData;
    contents->setText(argc > 1 ? QString::fromUtf8(argv[1]) : QString());
    for (int i = 2; i < argc; ++i) {
        const QByteArray pair(argv[i]);
        const qsizetype separator = pair.indexOf('=');
        contents->setData(QString::fromUtf8(pair.left(separator)), pair.mid(separator + 1));
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(contents, QClipboard::Clipboard);
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    std::puts("holding");
    std::fflush(stdout);
    return app.exec();
}
