#pragma once

// How an emoji gets into the target application.
enum class PasteMethod {
    // Ctrl+V from the clipboard: what every application but a terminal does.
    PasteKey,
    // Ctrl+Shift+V from the clipboard: terminals keep Ctrl+V for the program they run.
    TerminalPasteKey,
    // Typed key by key, the clipboard untouched: terminals that have no paste key.
    KeyStrokes,
};
