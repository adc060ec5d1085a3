#pragma once

#include "Platform/Desktop/Pasteboard.h"

// A pasteboard held in memory. Tests play the other applications: they put contents there
// and say when the data has been read.
class TestPasteboard : public Pasteboard {
public:
    static const QString textType;

    std::optional<QString> string() const override;
    void clearContents() override;
    bool writeItem(const QString& text, const QMap<QString, QByteArray>& extraTypes) override;
    Result<PasteboardContents, PasteboardReadError> contents(qsizetype byteLimit) override;
    bool setContents(const PasteboardContents& contents) override;
    void notifyOnNextRead(std::function<void()> callback) override;

    // Another application reads the data: the waiting callback runs.
    void simulateRead();
    // Reads fail with this error until cleared.
    void setReadError(std::optional<PasteboardReadError> error) { readError = error; }
    const PasteboardContents& held() const { return current; }

private:
    PasteboardContents current;
    std::function<void()> onRead;
    std::optional<PasteboardReadError> readError;
};
