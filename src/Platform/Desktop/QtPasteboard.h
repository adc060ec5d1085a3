#pragma once

#include "Platform/Desktop/Pasteboard.h"

// The pasteboard through Qt's clipboard, for windowing systems where Qt alone may reach it
// (Wayland gives the clipboard to the focused client only). Types are MIME types, as Qt names
// them. Qt does not say when another application reads what we offer: a read is never
// reported.
class QtPasteboard : public Pasteboard {
public:
    std::optional<QString> string() const override;
    void clearContents() override;
    bool writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes) override;
    Result<PasteboardContents, PasteboardReadError> contents(qsizetype byteLimit) override;
    bool setContents(const PasteboardContents& contents) override;
    void notifyOnNextRead(std::function<void()>, std::optional<quint64>) override {}
};
