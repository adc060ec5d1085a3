#include "Platform/Input/EventTapChain.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "common/TestEnvironment.h"
#include "doubles/TestEventTapBackend.h"

#include <QApplication>

namespace {

InputEvent keyDown(quint16 keyCode, quint64 flags = 0) {
    return {InputEventType::keyDown, keyCode, flags, std::nullopt};
}

// A tap that records what it was shown and answers with a fixed verdict.
struct RecordingTap {
    QString name;
    EventTap::Result verdict;
    QStringList* log;

    EventTap::Callback callback() const {
        return [*this](InputEventType type, const InputEvent& event) {
            *log << (type == InputEventType::tapDisabled
                         ? name + QStringLiteral(" disabled")
                         : name + QStringLiteral(" %1").arg(event.keyCode));
            return verdict;
        };
    }
};

} // namespace

class EventTapChainTest : public QObject {
    Q_OBJECT

private slots:
    void newestTapDecidesFirst();
    void tapsSeeOnlyTheirScopeWhileEnabled();
    void watchesTheUnionOfEnabledScopes();
    void disabledBySystemTellsEnabledTapsOnce();
    void tapOutlivingItsChainIsHarmless();
};

void EventTapChainTest::newestTapDecidesFirst() {
    TestEventTapBackend backend;
    EventTapChain chain(backend);
    QStringList log;
    auto older = chain.createTap(EventTapScope::allKeys(),
                                 RecordingTap{"older", EventTap::Result::swallow, &log}.callback());
    auto newer = chain.createTap(EventTapScope::allKeys(),
                                 RecordingTap{"newer", EventTap::Result::pass, &log}.callback());
    older->setEnabled(true);
    newer->setEnabled(true);

    QCOMPARE(backend.press(keyDown(VirtualKey::A)), EventTap::Result::swallow);
    QCOMPARE(log, (QStringList{"newer 0", "older 0"}));

    log.clear();
    auto newest =
        chain.createTap(EventTapScope::allKeys(),
                        RecordingTap{"newest", EventTap::Result::swallow, &log}.callback());
    newest->setEnabled(true);
    QCOMPARE(backend.press(keyDown(VirtualKey::B)), EventTap::Result::swallow);
    QCOMPARE(log, QStringList{"newest 11"});
}

void EventTapChainTest::tapsSeeOnlyTheirScopeWhileEnabled() {
    using namespace ModifierFlag;
    TestEventTapBackend backend;
    EventTapChain chain(backend);
    QStringList log;
    auto shortcut =
        chain.createTap(EventTapScope::shortcut(VirtualKey::Space, Control | Command, Shift),
                        RecordingTap{"shortcut", EventTap::Result::swallow, &log}.callback());
    auto all = chain.createTap(EventTapScope::allKeys(),
                               RecordingTap{"all", EventTap::Result::pass, &log}.callback());

    QCOMPARE(backend.press(keyDown(VirtualKey::Space, Control | Command)), EventTap::Result::pass);
    QVERIFY(log.isEmpty());

    shortcut->setEnabled(true);
    all->setEnabled(true);
    QCOMPARE(backend.press(keyDown(VirtualKey::Space, Control | Command | CapsLock)),
             EventTap::Result::swallow);
    QCOMPARE(backend.press(keyDown(VirtualKey::Space, Control | Command | Shift)),
             EventTap::Result::pass);
    QCOMPARE(backend.press(keyDown(VirtualKey::Space, Command)), EventTap::Result::pass);
    QCOMPARE(log, (QStringList{"all 49", "shortcut 49", "all 49", "all 49"}));
}

void EventTapChainTest::watchesTheUnionOfEnabledScopes() {
    TestEventTapBackend backend;
    EventTapChain chain(backend);
    QStringList log;
    const EventTapScope space =
        EventTapScope::shortcut(VirtualKey::Space, ModifierFlag::Command, 0);
    auto first = chain.createTap(space, RecordingTap{"1", EventTap::Result::pass, &log}.callback());
    auto second =
        chain.createTap(space, RecordingTap{"2", EventTap::Result::pass, &log}.callback());
    auto all = chain.createTap(EventTapScope::allKeys(),
                               RecordingTap{"all", EventTap::Result::pass, &log}.callback());
    QVERIFY(backend.watchedScopes().empty());

    first->setEnabled(true);
    second->setEnabled(true);
    all->setEnabled(true);
    QCOMPARE(backend.watchedScopes(),
             (std::vector<EventTapScope>{EventTapScope::allKeys(), space}));
    all.reset();
    QCOMPARE(backend.watchedScopes(), std::vector<EventTapScope>{space});
    first->setEnabled(false);
    QCOMPARE(backend.watchedScopes(), std::vector<EventTapScope>{space});
    second.reset();
    QVERIFY(backend.watchedScopes().empty());
}

void EventTapChainTest::disabledBySystemTellsEnabledTapsOnce() {
    TestEventTapBackend backend;
    EventTapChain chain(backend);
    QStringList log;
    auto enabled = chain.createTap(
        EventTapScope::allKeys(), RecordingTap{"enabled", EventTap::Result::pass, &log}.callback());
    auto idle = chain.createTap(EventTapScope::allKeys(),
                                RecordingTap{"idle", EventTap::Result::pass, &log}.callback());
    enabled->setEnabled(true);

    backend.setAvailable(false);
    backend.stopTaps();
    QCOMPARE(log, QStringList{"enabled disabled"});
    QVERIFY(!enabled->isEnabled());
    QVERIFY(backend.watchedScopes().empty());
    // Enabling cannot succeed while the system grants no taps, nor can making new ones.
    enabled->setEnabled(true);
    QVERIFY(!enabled->isEnabled());
    QVERIFY(!chain.createTap(EventTapScope::allKeys(), {}));
}

void EventTapChainTest::tapOutlivingItsChainIsHarmless() {
    TestEventTapBackend backend;
    std::unique_ptr<EventTap> tap;
    {
        EventTapChain chain(backend);
        tap = chain.createTap(EventTapScope::allKeys(), [](InputEventType, const InputEvent&) {
            return EventTap::Result::pass;
        });
        tap->setEnabled(true);
    }
    QVERIFY(backend.watchedScopes().empty());
    tap->setEnabled(true);
    tap.reset();
}

MQ_TEST_MAIN(EventTapChainTest)
#include "tst_EventTapChain.moc"
