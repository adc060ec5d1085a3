#include "TypeManager.h"

#include "Managers/ClipboardRestoration.h"
#include "Managers/DismissibleWindow.h"
#include "Managers/PasteMethodRules.h"
#include "Managers/TypeManagerError.h"
#include "Managers/TypedText.h"
#include "Platform/Desktop/DesktopPlatform.h"
#include "Platform/Desktop/Pasteboard.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"

#include <QPointer>

#include <chrono>
#include <thread>

namespace {

// For the activation to take effect before the paste arrives.
constexpr std::chrono::milliseconds kActivationWait{20};
constexpr std::chrono::milliseconds kKeyGap{10};
// How long the paste key waits for the target to look at the new clipboard.
constexpr double kClipboardLookWait = 0.1;

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString nameOf(const RunningApplication& app) {
    return app.localizedName().value_or(QStringLiteral("Unknown"));
}

} // namespace

const QString TypeManager::willTypeEmojiNotification = QStringLiteral("TypeManager.willTypeEmoji");
const QString TypeManager::didTypeEmojiNotification = QStringLiteral("TypeManager.didTypeEmoji");
const QString TypeManager::typingFailedNotification = QStringLiteral("TypeManager.typingFailed");

TypeManager& TypeManager::shared() {
    static TypeManager manager;
    return manager;
}

void TypeManager::storeFrontmostApp() {
    const std::optional<RunningApplication> frontmost = workspace().frontmostApplication();
    if (!frontmost || frontmost->bundleIdentifier() == workspace().ownBundleIdentifier())
        return;
    previousFrontmost = frontmost;
    Log::line(QStringLiteral("TypeManager: Stored frontmost app - %1").arg(nameOf(*frontmost)));
}

void TypeManager::setTargetApp(const QString& bundleIdentifier) {
    target.reset();
    for (const RunningApplication& app : workspace().runningApplications()) {
        if (app.bundleIdentifier() == bundleIdentifier) {
            target = app;
            break;
        }
    }
    if (!target) {
        Log::line(
            QStringLiteral("[TypeManager] Warning: Could not find running app with bundle ID: %1")
                .arg(bundleIdentifier));
        return;
    }
    Log::line(QStringLiteral("[TypeManager] Target app set to: %1 (bundle: %2)")
                  .arg(target->localizedName().value_or(bundleIdentifier), bundleIdentifier));
}

void TypeManager::typeCharacter(const QString& character, const std::optional<Emoji>& emoji,
                                DismissibleWindow* hidingWindow,
                                std::function<void(bool)> completion) {
    if (emoji)
        post(willTypeEmojiNotification, *emoji);
    if (TypedText::holdsControlCharacter(character)) {
        refuseControlCharacters(character, emoji, hidingWindow, std::move(completion));
        return;
    }
    const std::optional<StagedPaste> staged = stageWhileFocused(character);
    if (hidingWindow)
        hidingWindow->dismiss();
    QPointer<TypeManager> self(this);
    Dispatch::after(typingDelay, [self, character, emoji, staged,
                                  completion = std::move(completion)]() mutable {
        if (!self) {
            if (completion)
                completion(false);
            return;
        }
        self->performTyping(character, staged, [self, character, emoji, completion](bool success) {
            if (self)
                self->report(success, character, emoji);
            if (completion)
                completion(success);
        });
    });
}

void TypeManager::refuseControlCharacters(const QString& character,
                                          const std::optional<Emoji>& emoji,
                                          DismissibleWindow* hidingWindow, Completion completion) {
    Log::line(QStringLiteral("TypeManager: Refused to type '%1': it holds control characters")
                  .arg(character));
    if (hidingWindow)
        hidingWindow->dismiss();
    report(false, character, emoji);
    Dispatch::mainAsync([completion = std::move(completion)] {
        if (completion)
            completion(false);
    });
}

// Where only the focused window may write the clipboard, the emoji goes on it while the picker
// still has the focus; the paste follows once the picker has hidden.
std::optional<TypeManager::StagedPaste> TypeManager::stageWhileFocused(const QString& character) {
    const std::optional<RunningApplication>& app = target ? target : previousFrontmost;
    if (!pasteboard().acceptsWritesOnlyWithFocus() ||
        (textTyping().isAvailable() && takesTypedText(app)))
        return std::nullopt;
    const PasteMethod method = pasteMethodFor(app);
    if (method == PasteMethod::KeyStrokes)
        return std::nullopt;
    logClipboardRoute(character);
    const Pasteboard::Read saved =
        pasteboard().contentsWithin(savedClipboardLimit, clipboardSaveBudget);
    return StagedPaste{method, swapClipboard(character, saved)};
}

void TypeManager::performTyping(const QString& character, const std::optional<StagedPaste>& staged,
                                Completion done) {
    Log::line(QStringLiteral("TypeManager: performTyping called for '%1'").arg(character));
    const std::optional<RunningApplication>& app = target ? target : previousFrontmost;
    if (app)
        activate(*app, target ? QStringLiteral("target") : QStringLiteral("previous frontmost"));
    else
        Log::line(QStringLiteral("TypeManager: WARNING - No target or previous frontmost app "
                                 "stored!"));
    // Typed text leaves the clipboard alone and reaches terminals too.
    if (textTyping().isAvailable() && !pastesInsteadOfTyping(app))
        done(typeDirectly(character));
    else if (staged)
        pasteSwapped(staged->swap, character, staged->method, app, std::move(done));
    else
        typeByPasteMethod(character, app, std::move(done));
}

bool TypeManager::takesTypedText(const std::optional<RunningApplication>& app) {
    return PasteMethodRules::fromUserDefaults().takesTypedText(app ? app->bundleIdentifier()
                                                                   : std::nullopt);
}

bool TypeManager::pastesInsteadOfTyping(const std::optional<RunningApplication>& app) {
    if (takesTypedText(app))
        return false;
    Log::line(QStringLiteral("TypeManager: %1 loses text typed as key events: pasting")
                  .arg(app->bundleIdentifier().value_or(QString())));
    return true;
}

PasteMethod TypeManager::pasteMethodFor(const std::optional<RunningApplication>& app) {
    // Without a stored application the paste goes to whatever is in front.
    const std::optional<RunningApplication> receiver =
        app ? app : workspace().frontmostApplication();
    const PasteMethod method = PasteMethodRules::fromUserDefaults().methodFor(
        receiver ? receiver->bundleIdentifier() : std::nullopt);
    if (method != PasteMethod::PasteKey)
        Log::line(QStringLiteral("TypeManager: %1 %2")
                      .arg(receiver->bundleIdentifier().value_or(QString()),
                           method == PasteMethod::KeyStrokes
                               ? QStringLiteral("does not paste with Ctrl+V: typing as key strokes")
                               : QStringLiteral("is a terminal: pasting with Ctrl+Shift+V")));
    return method;
}

void TypeManager::activate(const RunningApplication& app, const QString& label) {
    Log::line(QStringLiteral("TypeManager: Activating %1 app: %2 (PID: %3)")
                  .arg(label, nameOf(app))
                  .arg(app.processIdentifier()));
    const bool activated = workspace().activate(app, Workspace::ActivateIgnoringOtherApps);
    Log::line(QStringLiteral("TypeManager: App activation returned: %1 (using "
                             "activateIgnoringOtherApps)")
                  .arg(boolText(activated)));
    std::this_thread::sleep_for(kActivationWait);
    Log::line(QStringLiteral("TypeManager: Waited 20ms for app activation"));
}

void TypeManager::report(bool success, const QString& character,
                         const std::optional<Emoji>& emoji) {
    if (success) {
        Log::line(QStringLiteral("TypeManager: Typed '%1' (%2)")
                      .arg(character, emoji ? emoji->name : QStringLiteral("unknown")));
        if (emoji)
            post(didTypeEmojiNotification, *emoji);
        return;
    }
    Log::line(QStringLiteral("TypeManager: Failed to type '%1'").arg(character));
    if (emoji)
        post(typingFailedNotification, *emoji,
             {{QStringLiteral("error"),
               QVariant::fromValue(TypeManagerError(TypeManagerError::Kind::EventPostingFailed))}});
}

bool TypeManager::canTypeIntoOtherApplications() const {
    return textTyping().isAvailable() || accessibility().isTrusted();
}

QString TypeManager::typingObstacle() const {
    return canTypeIntoOtherApplications() ? QString() : accessibility().obstacle();
}

bool TypeManager::typeDirectly(const QString& character) {
    Log::line(QStringLiteral("TypeManager: typeDirectly called with '%1'").arg(character));
    return textTyping().type(character);
}

void TypeManager::typeByPasteMethod(const QString& character,
                                    const std::optional<RunningApplication>& app, Completion done) {
    const PasteMethod method = pasteMethodFor(app);
    if (method == PasteMethod::KeyStrokes)
        done(typeAsKeyStrokes(character));
    else
        typeUsingClipboard(character, method, app, std::move(done));
}

void TypeManager::logClipboardRoute(const QString& character) {
    Log::line(QStringLiteral("TypeManager: typeUsingClipboard called with '%1'").arg(character));
}

void TypeManager::typeUsingClipboard(const QString& character, PasteMethod method,
                                     const std::optional<RunningApplication>& app,
                                     Completion done) {
    logClipboardRoute(character);
    QPointer<TypeManager> self(this);
    afterRestoration([self, character, method, app, done = std::move(done)]() mutable {
        if (self)
            self->swapAndPaste(character, method, app, std::move(done));
        else
            done(false);
    });
}

// A restoration still waiting for the last paste's read would overwrite this emoji, and this
// choice would save that emoji as the user's clipboard: the clipboard is left to it until it is
// over.
void TypeManager::afterRestoration(std::function<void()> next) {
    if (!restorationPending) {
        next();
        return;
    }
    Log::line(QStringLiteral("TypeManager: Waiting for the last paste's clipboard restoration"));
    afterRestorations.push_back(std::move(next));
}

void TypeManager::endRestoration() {
    restorationPending = false;
    while (!restorationPending && !afterRestorations.empty()) {
        std::function<void()> next = std::move(afterRestorations.front());
        afterRestorations.erase(afterRestorations.begin());
        next();
    }
}

void TypeManager::swapAndPaste(const QString& character, PasteMethod method,
                               const std::optional<RunningApplication>& app, Completion done) {
    QPointer<TypeManager> self(this);
    pasteboard().readContents(
        savedClipboardLimit, clipboardSaveBudget,
        [self, character, method, app, done = std::move(done)](const Pasteboard::Read& read) {
            if (self)
                self->pasteSwapped(self->swapClipboard(character, read), character, method, app,
                                   done);
            else
                done(false);
        });
}

TypeManager::ClipboardSwap TypeManager::swapClipboard(const QString& character,
                                                      const Pasteboard::Read& read) {
    if (!read.isSuccess()) {
        // The clipboard could not come back: it is not used.
        const bool tooLarge = read.error().kind() == PasteboardReadError::Kind::TooLarge;
        Log::line(QStringLiteral("TypeManager: Clipboard left alone: %1%2")
                      .arg(read.error().description(),
                           tooLarge ? QStringLiteral(" (at most %1 MiB is saved)")
                                          .arg(savedClipboardLimit / (1024 * 1024))
                                    : QString()));
        return {ClipboardSwap::Outcome::CouldNotSave, {}};
    }
    const PasteboardContents& saved = read.value();
    Log::line(QStringLiteral("TypeManager: Saved clipboard contents: %1")
                  .arg(saved.isEmpty() ? QStringLiteral("'(nil)'") : saved.summary()));
    pasteboard().clearContents();
    if (!pasteboard().setString(character)) {
        Log::line(QStringLiteral("TypeManager: Failed to set clipboard contents!"));
        if (!saved.isEmpty())
            pasteboard().setContents(saved);
        return {ClipboardSwap::Outcome::WriteFailed, {}};
    }
    Log::line(QStringLiteral("TypeManager: Set clipboard to emoji successfully"));
    if (const std::optional<QString> current = pasteboard().string())
        Log::line(
            QStringLiteral("TypeManager: Verified clipboard now contains: '%1'").arg(*current));
    return {ClipboardSwap::Outcome::Written, saved};
}

void TypeManager::pasteSwapped(const ClipboardSwap& swap, const QString& character,
                               PasteMethod method, const std::optional<RunningApplication>& app,
                               Completion done) {
    if (swap.outcome == ClipboardSwap::Outcome::CouldNotSave) {
        done(typeAsKeyStrokes(character));
        return;
    }
    if (swap.outcome == ClipboardSwap::Outcome::WriteFailed) {
        done(false);
        return;
    }
    QPointer<TypeManager> self(this);
    afterClipboardLook(app, [self, saved = swap.saved, method, app, done] {
        if (self)
            self->pasteWritten(saved, method, app, done);
        else
            done(false);
    });
}

// Applications that look at every new clipboard as it comes drop a paste key that arrives before
// their look (GNOME Terminal asks for the types and pastes only what it has been told of): the
// key waits for the target's look. An application that let the last wait run out gets the key at
// once, until a paste into it is not read.
void TypeManager::afterClipboardLook(const std::optional<RunningApplication>& app,
                                     std::function<void()> paste) {
    if (!app || !pasteboard().seesReads()) {
        paste();
        return;
    }
    const QString application = applicationKey(app);
    if (applicationsNotLooking.contains(application)) {
        paste();
        return;
    }
    auto pending = std::make_shared<std::function<void()>>(std::move(paste));
    pasteboard().notifyOnAskBy(
        [pending] {
            if (*pending)
                std::exchange(*pending, {})();
        },
        app->window());
    QPointer<TypeManager> self(this);
    Dispatch::after(kClipboardLookWait, this, [self, application, pending] {
        if (!*pending)
            return;
        if (self && !application.isEmpty())
            self->applicationsNotLooking.insert(application);
        std::exchange(*pending, {})();
    });
}

QString TypeManager::applicationKey(const std::optional<RunningApplication>& app) {
    return app ? app->bundleIdentifier().value_or(QString()) : QString();
}

void TypeManager::pasteWritten(const PasteboardContents& saved, PasteMethod method,
                               const std::optional<RunningApplication>& app, Completion done) {
    const std::optional<quint64> reader =
        app ? std::optional(app->window()) : std::optional<quint64>();
    // Where the clipboard tells who read it, the paste took only once the target has read it;
    // until then the outcome waits.
    auto awaitingRead = std::make_shared<Completion>();
    if (pasteboard().seesReads())
        *awaitingRead = std::move(done);
    ClipboardRestoration restoration(
        this,
        [reader](std::function<void()> read) {
            pasteboard().notifyOnNextRead(std::move(read), reader);
        },
        [this, saved, awaitingRead, application = applicationKey(app)](bool read) {
            const Completion outcome = std::exchange(*awaitingRead, {});
            if (outcome && !read) {
                applicationsNotLooking.remove(application);
                keepEmojiOnClipboard(saved);
                outcome(false);
                endRestoration();
                return;
            }
            if (outcome)
                outcome(true);
            restoreClipboard(saved);
            endRestoration();
        });
    restorationPending = true;
    Log::line(QStringLiteral("TypeManager: About to simulate paste..."));
    const bool pasted = simulatePaste(method);
    Log::line(QStringLiteral("TypeManager: simulatePaste returned %1").arg(boolText(pasted)));
    restoration.start();
    if (!*awaitingRead)
        done(pasted);
    else if (!pasted)
        std::exchange(*awaitingRead, {})(false);
}

// The user can still paste it by hand; what the clipboard held is gone, and the log says so.
void TypeManager::keepEmojiOnClipboard(const PasteboardContents& saved) {
    Log::line(QStringLiteral("TypeManager: The application did not read the clipboard: the "
                             "emoji stays on it, in place of %1")
                  .arg(saved.isEmpty() ? QStringLiteral("nothing") : saved.summary()));
}

void TypeManager::restoreClipboard(const PasteboardContents& saved) {
    Log::line(QStringLiteral("TypeManager: Restoring original clipboard contents..."));
    if (saved.isEmpty()) {
        Log::line(QStringLiteral("TypeManager: No previous clipboard content to restore"));
        return;
    }
    pasteboard().clearContents();
    if (!pasteboard().setContents(saved)) {
        Log::line(QStringLiteral("TypeManager: The clipboard could not be restored: the emoji "
                                 "stays on it, in place of %1")
                      .arg(saved.summary()));
        return;
    }
    Log::line(QStringLiteral("TypeManager: Clipboard restored to: %1").arg(saved.summary()));
}

void TypeManager::warnIfTypingUnavailable() {
    if (!accessibility().isTrusted())
        logTypingGuidance();
}

void TypeManager::logTypingGuidance() {
    const QString guidance = accessibility().guidance();
    if (!guidance.isEmpty())
        Log::line(QStringLiteral("TypeManager: %1").arg(guidance));
}

bool TypeManager::checkTrust() {
    const bool trusted = accessibility().isTrusted();
    Log::line(QStringLiteral("TypeManager: Accessibility trusted = %1").arg(boolText(trusted)));
    if (!trusted) {
        Log::line(QStringLiteral("TypeManager: WARNING - Accessibility permissions not granted!"));
        logTypingGuidance();
    }
    return trusted;
}

bool TypeManager::typeAsKeyStrokes(const QString& character) {
    Log::line(QStringLiteral("TypeManager: Typing '%1' as key strokes").arg(character));
    if (!checkTrust())
        return false;
    const bool typed = syntheticEvents().typeText(character);
    if (!typed)
        Log::line(QStringLiteral("TypeManager: Failed to post key strokes"));
    return typed;
}

bool TypeManager::simulatePaste(PasteMethod method) {
    if (!checkTrust())
        return false;
    const bool withShift = method == PasteMethod::TerminalPasteKey;
    const QString modifiers = withShift ? QStringLiteral("Command and Shift modifiers")
                                        : QStringLiteral("Command modifier");
    // The key events are made from the keyboard map when they are sent.
    const QString mechanism = syntheticEvents().mechanism();
    Log::line(QStringLiteral("TypeManager: Created %1 event source successfully").arg(mechanism));
    Log::line(QStringLiteral("TypeManager: Created keyDown event with %1").arg(modifiers));
    Log::line(QStringLiteral("TypeManager: Created keyUp event with %1").arg(modifiers));
    Log::line(QStringLiteral("TypeManager: Posting keyDown event to %1...").arg(mechanism));
    const quint64 flags = ModifierFlag::Command | (withShift ? ModifierFlag::Shift : 0);
    if (!syntheticEvents().postKey(VirtualKey::V, flags)) {
        Log::line(QStringLiteral("TypeManager: Failed to create keyDown %1 event").arg(mechanism));
        return false;
    }
    std::this_thread::sleep_for(kKeyGap);
    Log::line(QStringLiteral("TypeManager: Posting keyUp event to %1...").arg(mechanism));
    Log::line(QStringLiteral("TypeManager: Events posted successfully (with 10ms gap between "
                             "keyDown/keyUp)"));
    return true;
}

void TypeManager::post(const QString& name, const Emoji& emoji, const QVariantMap& extra) {
    QVariantMap userInfo = extra;
    userInfo.insert(QStringLiteral("emoji"), QVariant::fromValue(emoji));
    NotificationCenter::defaultCenter().post(name, this, userInfo);
}

Workspace& TypeManager::workspace() {
    return DesktopPlatform::current().workspace();
}

Pasteboard& TypeManager::pasteboard() {
    return Pasteboard::general();
}

SyntheticEvents& TypeManager::syntheticEvents() {
    return InputPlatform::current().syntheticEvents();
}

Accessibility& TypeManager::accessibility() {
    return InputPlatform::current().accessibility();
}

TextTyping& TypeManager::textTyping() {
    return InputPlatform::current().textTyping();
}
