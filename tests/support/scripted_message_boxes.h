#pragma once

#include "platform/message_boxes.h"

#include <QList>

#include <deque>
#include <functional>

namespace tollvex::testing {

// Stands in for the desktop's message boxes: records every message and answers with the
// next scripted answer (Ok when none is left). Never blocks.
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    Answer show(const Message& message) override
    {
        shown.append(message);
        if (onShow)
            onShow(message);
        if (answers.empty())
            return Answer::Ok;
        const Answer next = answers.front();
        answers.pop_front();
        return next;
    }

    QList<Message> shown;
    std::deque<Answer> answers;
    std::function<void(const Message&)> onShow;
};

} // namespace tollvex::testing
