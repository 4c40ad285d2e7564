#pragma once

#include <QObject>

class QWidget;

// Gives the keyboard back to a window once a modal dialog shown over it has closed: without
// a window manager, and with some, nobody else makes the window active again, and its Alt
// letters and Ctrl+Tab would reach nothing until the operator clicked it.
class ModalReturn : public QObject {
public:
    // Watches the application's dialogs for window, which owns the watcher.
    explicit ModalReturn(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
};
