#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

// Sees every key press the application receives, once, before any of its widgets; the
// handler's true consumes the press.
class LocalKeyEventFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const QKeyEvent& event)>;

    explicit LocalKeyEventFilter(Handler handler, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler;
};
