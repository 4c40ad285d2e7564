#include "gui/ModalReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

ModalReturn::ModalReturn(QWidget& window) : QObject(&window), m_window(window)
{
    qApp->installEventFilter(this);
}

bool ModalReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || watched == &m_window)
        return false;
    const auto* dialog = qobject_cast<const QDialog*>(watched);
    if (dialog == nullptr || !dialog->isModal())
        return false;
    // Once the dialog is gone, and unless another modal one over the window is open then.
    QTimer::singleShot(0, &m_window, [this] {
        const QWidget* modal = QApplication::activeModalWidget();
        if ((modal == nullptr || modal == &m_window) && m_window.isVisible())
            m_window.activateWindow();
    });
    return false;
}
