#pragma once

#include "Managers/PasteMethod.h"
#include "Models/Emoji.h"
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Desktop/PasteboardContents.h"
#include "Platform/Desktop/RunningApplication.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class Accessibility;
class DismissibleWindow;
class SyntheticEvents;
class TextTyping;
class Workspace;

// Types an emoji into the application the user was working in: hides the picker, brings that
// application back to the front, pastes the emoji through the clipboard with a synthetic
// Command-V (Ctrl+V; Ctrl+Shift+V in terminals) and, once the application has read it, puts
// the clipboard's earlier contents back whole: every type with its bytes. Terminals without a
// paste key, and clipboards too large to save, get the emoji as key strokes instead.
class TypeManager : public QObject {
    Q_OBJECT
public:
    static const QString willTypeEmojiNotification;
    static const QString didTypeEmojiNotification;
    static const QString typingFailedNotification;

    // Contents above this size are not copied: the clipboard is left alone then.
    static constexpr qsizetype savedClipboardLimit = 32 * 1024 * 1024;
    // All the time the clipboard's owner gets to hand out what it holds; a slower one keeps
    // its clipboard, and the emoji is typed as key strokes.
    static constexpr std::chrono::milliseconds clipboardSaveBudget{1000};

    static TypeManager& shared();

    // Remembers the frontmost application, unless it is this one.
    void storeFrontmostApp();
    // Fixes the target to the first running application with this bundle identifier; a failed
    // lookup clears an earlier target.
    void setTargetApp(const QString& bundleIdentifier);
    // Returns at once. The completion runs later on the main thread, exactly once, with true
    // when the paste was posted.
    void typeCharacter(const QString& character, const std::optional<Emoji>& emoji = std::nullopt,
                       DismissibleWindow* hidingWindow = nullptr,
                       std::function<void(bool)> completion = {});

    // False when neither a paste nor typed text can reach another application in this session;
    // `typingObstacle` then says why.
    bool canTypeIntoOtherApplications() const;
    QString typingObstacle() const;
    // Prints what typing needs when this session cannot type into other applications, so
    // that the user learns it at launch rather than at the first choice.
    void warnIfTypingUnavailable();

    std::optional<RunningApplication> previousFrontmostApp() const { return previousFrontmost; }
    std::optional<RunningApplication> targetApp() const { return target; }

    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

private:
    using Completion = std::function<void(bool)>;

    TypeManager() = default;

    // The emoji on the clipboard and what it replaced, or why it is not there.
    struct ClipboardSwap {
        enum class Outcome { Written, CouldNotSave, WriteFailed };
        Outcome outcome;
        PasteboardContents saved;
    };
    // A paste whose clipboard was written before the picker hid.
    struct StagedPaste {
        PasteMethod method;
        ClipboardSwap swap;
    };

    void refuseControlCharacters(const QString& character, const std::optional<Emoji>& emoji,
                                 DismissibleWindow* hidingWindow, Completion completion);
    std::optional<StagedPaste> stageWhileFocused(const QString& character);
    // `done` runs once, on the main thread, with whether the emoji went out.
    void performTyping(const QString& character, const std::optional<StagedPaste>& staged,
                       Completion done);
    void activate(const RunningApplication& app, const QString& label);
    void report(bool success, const QString& character, const std::optional<Emoji>& emoji);
    bool typeDirectly(const QString& character);
    void typeByPasteMethod(const QString& character, const std::optional<RunningApplication>& app,
                           Completion done);
    // Whether `app` keeps every character typed as key events; an unknown one is taken to.
    static bool takesTypedText(const std::optional<RunningApplication>& app);
    // The opposite, and says so when it does not.
    static bool pastesInsteadOfTyping(const std::optional<RunningApplication>& app);
    PasteMethod pasteMethodFor(const std::optional<RunningApplication>& app);
    void typeUsingClipboard(const QString& character, PasteMethod method,
                            const std::optional<RunningApplication>& app, Completion done);
    // Runs `next` once no restoration of an earlier paste is pending, at once when none is.
    void afterRestoration(std::function<void()> next);
    void endRestoration();
    void swapAndPaste(const QString& character, PasteMethod method,
                      const std::optional<RunningApplication>& app, Completion done);
    static void logClipboardRoute(const QString& character);
    // Puts the emoji on the clipboard in place of what `read` took from it.
    ClipboardSwap swapClipboard(const QString& character, const Pasteboard::Read& read);
    // Pastes into `app` (whatever is in front when absent); `done` runs with whether it took.
    void pasteSwapped(const ClipboardSwap& swap, const QString& character, PasteMethod method,
                      const std::optional<RunningApplication>& app, Completion done);
    void afterClipboardLook(const std::optional<RunningApplication>& app,
                            std::function<void()> paste);
    // What the memory of applications that do not look knows an application by.
    static QString applicationKey(const std::optional<RunningApplication>& app);
    // The paste itself, once the emoji is on the clipboard in place of `saved`.
    void pasteWritten(const PasteboardContents& saved, PasteMethod method,
                      const std::optional<RunningApplication>& app, Completion done);
    void keepEmojiOnClipboard(const PasteboardContents& saved);
    void restoreClipboard(const PasteboardContents& saved);
    bool simulatePaste(PasteMethod method);
    // Without touching the clipboard, for terminals without a paste key and clipboards too
    // large to save.
    bool typeAsKeyStrokes(const QString& character);
    // Logs the trust, and what to do without it.
    bool checkTrust();
    static void logTypingGuidance();
    void post(const QString& name, const Emoji& emoji, const QVariantMap& extra = {});

    // The platform services installed at start-up, looked up at each use.
    static Workspace& workspace();
    static Pasteboard& pasteboard();
    static SyntheticEvents& syntheticEvents();
    static Accessibility& accessibility();
    static TextTyping& textTyping();

    std::optional<RunningApplication> previousFrontmost;
    std::optional<RunningApplication> target;
    // Applications whose last paste waited in vain for their look at the new clipboard.
    QSet<QString> applicationsNotLooking;
    // Between a paste and the restoration of the clipboard after it, and the pastes waiting
    // for that, in the order they were chosen.
    bool restorationPending = false;
    std::vector<std::function<void()>> afterRestorations;
    // Between hiding the picker and typing: long enough for its window to be gone.
    const double typingDelay = 0.05;
};
