#include "ApplicationTarget.h"

#include "BrowserProfile.h"

#include "ChildProcess.h"
#include "x11/support/ExternalCommand.h"
#include "x11/support/Xdotool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <unistd.h>

namespace {

// Raw mode: no line editing, no echo, no signals, bytes passed on at once.
QString catInto(const QString& file) {
    return QStringLiteral("stty raw -echo; exec cat > '%1'").arg(file);
}

// A fresh profile that saves text as text without asking, with no first-start dialog.
const QByteArray kLibreOfficeSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
 xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="WarnAlienFormat" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>7.4</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseSystemFileDialog" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

} // namespace

ApplicationTarget::ApplicationTarget(Kind kind)
    : kind(kind)
    , outputFile(folder.filePath(QStringLiteral("typed.txt")))
    , tmuxSocket(folder.filePath(QStringLiteral("tmux"))) {}

ApplicationTarget::~ApplicationTarget() {
    if (kind == Kind::TmuxInXTerm)
        ExternalCommand::run(QStringLiteral("tmux"), {"-S", tmuxSocket, "kill-server"}, 3000);
    ChildProcess::stop(process);
    // Chromium leaves read-only files in its profile.
    QDirIterator entries(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        QFile::setPermissions(entries.next(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ApplicationTarget::nameOf(Kind kind) {
    switch (kind) {
    case Kind::FirefoxTextArea:
        return QStringLiteral("Firefox textarea");
    case Kind::FirefoxEditable:
        return QStringLiteral("Firefox contenteditable");
    case Kind::ChromiumTextArea:
        return QStringLiteral("Chromium textarea");
    case Kind::ChromiumEditable:
        return QStringLiteral("Chromium contenteditable");
    case Kind::Mousepad:
        return QStringLiteral("Mousepad");
    case Kind::KWrite:
        return QStringLiteral("KWrite");
    case Kind::LibreOfficeWriter:
        return QStringLiteral("LibreOffice Writer");
    case Kind::Xfce4Terminal:
        return QStringLiteral("Xfce Terminal");
    case Kind::Konsole:
        return QStringLiteral("Konsole");
    case Kind::Kitty:
        return QStringLiteral("kitty");
    case Kind::Alacritty:
        return QStringLiteral("Alacritty");
    case Kind::Urxvt:
        return QStringLiteral("urxvt");
    case Kind::XTerm:
        return QStringLiteral("xterm");
    case Kind::TmuxInXTerm:
        return QStringLiteral("tmux in xterm");
    case Kind::VimInXTerm:
        return QStringLiteral("vim in xterm");
    }
    return {};
}

ApplicationTarget::Family ApplicationTarget::familyOf(Kind kind) {
    switch (kind) {
    case Kind::FirefoxTextArea:
    case Kind::FirefoxEditable:
    case Kind::ChromiumTextArea:
    case Kind::ChromiumEditable:
        return Family::Browser;
    case Kind::Mousepad:
    case Kind::KWrite:
    case Kind::LibreOfficeWriter:
        return Family::TextEditor;
    case Kind::Xfce4Terminal:
    case Kind::Konsole:
    case Kind::Kitty:
    case Kind::Alacritty:
        return Family::PastingTerminal;
    case Kind::Urxvt:
    case Kind::XTerm:
    case Kind::TmuxInXTerm:
    case Kind::VimInXTerm:
        return Family::KeyStrokeTerminal;
    }
    return Family::Browser;
}

QString ApplicationTarget::nameOf(Family family) {
    switch (family) {
    case Family::Browser:
        return QStringLiteral("browser");
    case Family::TextEditor:
        return QStringLiteral("text editor");
    case Family::PastingTerminal:
        return QStringLiteral("terminal, paste key");
    case Family::KeyStrokeTerminal:
        return QStringLiteral("terminal, key strokes");
    }
    return {};
}

QString ApplicationTarget::program() const {
    switch (kind) {
    case Kind::FirefoxTextArea:
    case Kind::FirefoxEditable:
        return QStringLiteral("firefox-esr");
    case Kind::ChromiumTextArea:
    case Kind::ChromiumEditable:
        return QStringLiteral("chromium");
    case Kind::Mousepad:
        return QStringLiteral("mousepad");
    case Kind::KWrite:
        return QStringLiteral("kwrite");
    case Kind::LibreOfficeWriter:
        return QStringLiteral("lowriter");
    case Kind::Xfce4Terminal:
        return QStringLiteral("xfce4-terminal");
    case Kind::Konsole:
        return QStringLiteral("konsole");
    case Kind::Kitty:
        return QStringLiteral("kitty");
    case Kind::Alacritty:
        return QStringLiteral("alacritty");
    case Kind::Urxvt:
        return QStringLiteral("urxvt");
    case Kind::XTerm:
    case Kind::TmuxInXTerm:
    case Kind::VimInXTerm:
        return QStringLiteral("xterm");
    }
    return {};
}

QString ApplicationTarget::missingProgram(Kind kind) {
    const ApplicationTarget probe(kind);
    QStringList programs{probe.program()};
    if (kind == Kind::TmuxInXTerm)
        programs << QStringLiteral("tmux");
    if (kind == Kind::VimInXTerm)
        programs << QStringLiteral("vim");
    for (const QString& program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    }
    return {};
}

QStringList ApplicationTarget::arguments(const QString& url) const {
    const QString recorder = catInto(outputFile);
    switch (kind) {
    case Kind::FirefoxTextArea:
    case Kind::FirefoxEditable:
        return {"--no-remote", "--profile", folder.filePath("profile"), url};
    case Kind::ChromiumTextArea:
    case Kind::ChromiumEditable:
        return BrowserProfile::chromiumFlags(folder.filePath("chromium")) << "--app=" + url;
    case Kind::Mousepad:
    case Kind::KWrite:
        return {outputFile};
    case Kind::LibreOfficeWriter:
        // The text filter named, so that the empty file opens as text and saves as text.
        return {"--norestore", "--nologo", "--infilter=Text (encoded):UTF8,LF,,,",
                "-env:UserInstallation=" +
                    QUrl::fromLocalFile(folder.filePath("office")).toString(),
                outputFile};
    case Kind::Xfce4Terminal:
        return {"--disable-server", "-x", "sh", "-c", recorder};
    case Kind::Konsole:
        return {"--separate", "-e", "sh", "-c", recorder};
    case Kind::Kitty:
        return {"sh", "-c", recorder};
    case Kind::Alacritty:
    case Kind::Urxvt:
        return {"-e", "sh", "-c", recorder};
    case Kind::XTerm:
        return {"-u8", "-e", "sh", "-c", recorder};
    case Kind::TmuxInXTerm:
        // -u: UTF-8 whatever the locale says; no configuration of the user's.
        return {"-u8",      "-e", "tmux",      "-u",          "-S",
                tmuxSocket, "-f", "/dev/null", "new-session", recorder};
    case Kind::VimInXTerm:
        // No configuration, no swap file; the buffer written exactly as it is on every change.
        return {"-u8",     "-e",
                "vim",     "-u",
                "NONE",    "-i",
                "NONE",    "-N",
                "-n",      "-X",
                "--cmd",   "set encoding=utf-8",
                "-c",      "set binary noeol nofixendofline",
                "-c",      "autocmd TextChanged,TextChangedI * silent! write!",
                "-c",      "startinsert",
                outputFile};
    }
    return {};
}

void ApplicationTarget::writeLibreOfficeProfile() const {
    QDir().mkpath(folder.filePath("office/user"));
    QFile settings(folder.filePath("office/user/registrymodifications.xcu"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write(kLibreOfficeSettings);
}

bool ApplicationTarget::start() {
    if (!folder.isValid())
        return false;
    QString url;
    if (familyOf(kind) == Family::Browser) {
        if (!page.listen())
            return false;
        const bool textArea = kind == Kind::FirefoxTextArea || kind == Kind::ChromiumTextArea;
        url = page.url(textArea ? TypingPage::Field::textarea : TypingPage::Field::editable);
    }
    if (kind == Kind::FirefoxTextArea || kind == Kind::FirefoxEditable)
        BrowserProfile::writeFirefox(folder.filePath("profile"));
    if (kind == Kind::LibreOfficeWriter)
        writeLibreOfficeProfile();
    if (familyOf(kind) == Family::TextEditor) {
        // An existing file saves with Ctrl+S at once, without a dialog.
        QFile empty(outputFile);
        if (!empty.open(QIODevice::WriteOnly))
            return false;
    }
    if (kind == Kind::KWrite) {
        // KTextEditor ends a saved file with a newline of its own unless told otherwise.
        const QString configFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(configFolder);
        QFile config(configFolder + "/kwriterc");
        if (config.open(QIODevice::WriteOnly))
            config.write("[KTextEditor Document]\nNewline at End of File=false\n");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // GTK programs: no accessibility bus on a test display.
    environment.insert("NO_AT_BRIDGE", "1");
    environment.insert("GDK_BACKEND", "x11");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program(), arguments(url));
    if (!process.waitForStarted(5000) || !findWindow())
        return false;
    return familyOf(kind) != Family::Browser || page.waitForFocusedField();
}

QString ApplicationTarget::startupOutput() {
    return QString::fromLocal8Bit(process.readAll()).right(2000);
}

bool ApplicationTarget::findWindow() {
    // A browser maps its window well before the page is in it; a terminal's window comes once
    // its font is loaded. The first visible window of the process is the one typed into.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        // LibreOffice's window belongs to a process its launcher starts: found by its title,
        // whose dash is an em dash from LibreOffice 25 (Debian 13) on.
        const QStringList search =
            kind == Kind::LibreOfficeWriter
                ? QStringList{"search", "--onlyvisible", "--name", "^typed\\.txt (-|—) LibreOffice"}
                : QStringList{"search", "--onlyvisible", "--pid",
                              QString::number(process.processId())};
        const ExternalCommand::Result found =
            ExternalCommand::run(QStringLiteral("xdotool"), search, 5000);
        const QList<QByteArray> ids = found.output.trimmed().split('\n');
        if (found.succeeded && !ids.first().isEmpty()) {
            const QString id = QString::fromLatin1(ids.first());
            if (Xdotool::activate(id)) {
                windowId = id.toULongLong();
                return true;
            }
        }
        QTest::qWait(100);
    }
    return false;
}

bool ApplicationTarget::readsLive() const {
    return familyOf(kind) != Family::TextEditor;
}

QByteArray ApplicationTarget::fileContents() const {
    QFile file(outputFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<QByteArray> ApplicationTarget::contents() const {
    if (kind == Kind::LibreOfficeWriter) {
        // Its UTF-8 text export starts with a byte order mark and ends the paragraph with a
        // line feed of its own.
        QByteArray saved = fileContents();
        if (saved.startsWith("\xEF\xBB\xBF"))
            saved.remove(0, 3);
        if (saved.endsWith('\n'))
            saved.chop(1);
        return saved;
    }
    if (familyOf(kind) != Family::Browser)
        return fileContents();
    return page.text();
}

QByteArray ApplicationTarget::waitFor(const QByteArray& expected) {
    if (familyOf(kind) == Family::TextEditor)
        Xdotool::key({QStringLiteral("ctrl+s")});
    const QDeadlineTimer deadline(5000);
    while (contents() != expected && !deadline.hasExpired())
        QTest::qWait(20);
    QTest::qWait(150);
    return contents().value_or(QByteArray());
}
