#include "gui/BackgroundCall.h"

#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <exception>
#include <memory>

#include "gui/WaitCursor.h"

void RunInBackground(QWidget& window, const std::function<void()>& work)
{
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    {
        const WaitCursor wait;
        const QPointer<QWidget> focus = window.focusWidget();
        window.setEnabled(false);
        QEventLoop loop;
        // Emitted on the worker's thread: the quit is queued to this loop, so that it is not
        // lost when the work ends before the loop runs.
        QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        thread->start();
        loop.exec();
        thread->wait();
        window.setEnabled(true);
        if (focus)
            focus->setFocus();
    }
    if (failure)
        std::rethrow_exception(failure);
}
