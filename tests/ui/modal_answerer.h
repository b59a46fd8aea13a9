#pragma once

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace gestalo::test {

// Answers each modal dialog as it comes up (a question, a file dialog) and
// notes the object names of the dialogs it saw. A modal dialog runs its own
// event loop, so the answer has to come from a timer inside that loop.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer)
        : m_answer(std::move(answer))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            seen << modal->objectName();
            m_answer(modal);
        });
        m_poll.start(5);
    }
    QStringList seen;

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_poll;
    QPointer<QWidget> m_last;
};

} // namespace gestalo::test
