#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// A modal message with a main text, an explanation and a row of buttons.
class Alert {
public:
    enum class Style { Informational, Warning, Critical };

    QString messageText() const { return message; }
    void setMessageText(const QString& text) { message = text; }
    QString informativeText() const { return information; }
    void setInformativeText(const QString& text) { information = text; }
    Style alertStyle() const { return style; }
    void setAlertStyle(Style alertStyle) { style = alertStyle; }

    // Buttons in the order added; the first is the default one (Return), the last of several
    // answers Escape.
    void addButton(const QString& title) { buttons.append(title); }
    QStringList buttonTitles() const { return buttons; }

    // Shows the alert and waits: the index of the chosen button, or none when the alert was
    // closed without one.
    std::optional<int> runModal(QWidget* parent = nullptr) const;

private:
    QString message;
    QString information;
    Style style = Style::Warning;
    QStringList buttons;
};
