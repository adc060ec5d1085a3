// Key presses while the picker is shown: every key code, modifier mask and text the layout may
// produce. The interceptor must swallow or pass each exactly as its rules say, and report what
// they say, once, with the whole text and the full flags.
#include "FuzzSupport.h"

#include "App/KeyEventInterceptor.h"
#include "Platform/Input/InputPlatform.h"
#include "Platform/Input/ModifierFlag.h"
#include "Platform/Input/VirtualKey.h"
#include "doubles/TestInputPlatform.h"

#include <QCoreApplication>
#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

struct Report {
    std::optional<quint16> specialKey;
    quint64 flags = 0;
    std::optional<QString> text;
    friend bool operator==(const Report&, const Report&) = default;
};

struct Verdict {
    bool swallow = true;
    std::optional<Report> report;
};

// Letters, marks, numbers, punctuation, symbols and the plain space. QChar numbers the general
// categories so that marks and numbers come first and letters, punctuation and symbols last.
bool isTypeable(const QString& text) {
    const char32_t first = text.toUcs4().value(0);
    const QChar::Category category = QChar::category(first);
    return first == U' ' || category <= QChar::Number_Other || category >= QChar::Letter_Uppercase;
}

// The interceptor's rules, written out as a table of cases.
Verdict expected(quint16 keyCode, quint64 flags, const std::optional<QString>& characters) {
    const bool command = flags & ModifierFlag::Command;
    const bool control = flags & ModifierFlag::Control;
    const bool option = flags & ModifierFlag::Option;
    switch (keyCode) {
    case VirtualKey::Return:
    case VirtualKey::Tab:
    case VirtualKey::Escape:
    case VirtualKey::KeypadEnter:
    case VirtualKey::LeftArrow:
    case VirtualKey::RightArrow:
    case VirtualKey::DownArrow:
    case VirtualKey::UpArrow:
        return {true, Report{keyCode, flags, std::nullopt}};
    case VirtualKey::Delete:
        if (command || option)
            return {false, std::nullopt};
        return {true, Report{keyCode, flags, std::nullopt}};
    default:
        break;
    }
    if (keyCode == VirtualKey::Space && control && command)
        return {false, std::nullopt};
    if (command)
        return {control, std::nullopt};
    if (control || !characters || characters->isEmpty() || !isTypeable(*characters))
        return {true, std::nullopt};
    return {true, Report{std::nullopt, 0, *characters}};
}

QList<Report> reports;

KeyEventInterceptor& interceptor() {
    static KeyEventInterceptor* instance = [] {
        auto* created = new KeyEventInterceptor();
        if (!created->start())
            std::abort();
        created->onSpecialKey = [](quint16 keyCode, quint64 flags) {
            reports.append(Report{keyCode, flags, std::nullopt});
        };
        created->onCharacterInput = [](const QString& text) {
            reports.append(Report{std::nullopt, 0, text});
        };
        return created;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::silenceLog();
    // Reports reach the callbacks through the main queue, as in the running picker.
    new QCoreApplication(*argc, *argv);
    InputPlatform::install(TestInputPlatform::create());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto keyCode = input.ConsumeIntegral<quint16>();
    const auto flags = input.ConsumeIntegral<quint64>();
    std::optional<QString> characters;
    // The text comes from the layout as UTF-8, as the X11 layer reads it.
    if (input.ConsumeBool())
        characters = QString::fromStdString(input.ConsumeRemainingBytesAsString());

    reports.clear();
    const bool swallowed = interceptor().handleKeyEvent(keyCode, flags, characters);
    QCoreApplication::sendPostedEvents();

    const Verdict verdict = expected(keyCode, flags, characters);
    MQ_FUZZ_CHECK(swallowed == verdict.swallow);
    MQ_FUZZ_CHECK(reports.size() == (verdict.report ? 1 : 0));
    if (verdict.report)
        MQ_FUZZ_CHECK(reports.first() == *verdict.report);
    return 0;
}
