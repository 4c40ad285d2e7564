#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

// Answers the modal dialogs that a test makes the window open, in the order they appear:
// each queued handler receives the next one. A dialog nobody expected fails the test and
// is closed, so that no test waits for ever.
class ModalAnswers {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        Qt::TextFormat format;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        Qt::CursorShape cursor; // the override cursor while it was shown (ArrowCursor: none)
    };

    ModalAnswers()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    ~ModalAnswers() { EXPECT_TRUE(m_handlers.empty()) << m_handlers.size() << " expected dialog(s) did not open"; }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    void Queue(std::function<void(QWidget*)> handler) { m_handlers.push_back(std::move(handler)); }

    // The next dialog is a message box: record it and press the button.
    void Press(QMessageBox::StandardButton button)
    {
        Queue([this, button](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            ASSERT_NE(box, nullptr) << "expected a message box";
            const QCursor* cursor = QApplication::overrideCursor();
            m_boxes.push_back({box->icon(), box->windowTitle(), box->text(), box->textFormat(),
                               box->standardButtons(), box->standardButton(box->defaultButton()),
                               cursor != nullptr ? cursor->shape() : Qt::ArrowCursor});
            box->button(button)->click();
        });
    }

    const std::vector<Box>& Boxes() const { return m_boxes; }
    bool AllAnswered() const { return m_handlers.empty(); }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (m_handlers.empty()) {
            ADD_FAILURE() << "unexpected dialog \"" << modal->windowTitle().toStdString() << "\"";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        const std::function<void(QWidget*)> handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        handler(modal);
    }

    QTimer m_timer;
    std::deque<std::function<void(QWidget*)>> m_handlers;
    std::vector<Box> m_boxes;
};
