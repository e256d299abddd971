#pragma once

#include "common/certificate_trust.h"

#include <QList>

#include <deque>
#include <functional>

namespace tollvex::testing {

// Stands in for the certificate dialog: records every question and answers with the next
// scripted answer (Cancel when none is left, so an unexpected question trusts nothing).
class ScriptedCertificateQuestions final : public CertificateQuestions {
public:
    TrustAnswer ask(const CertificateQuestion& question) override
    {
        asked.append(question);
        if (onAsk)
            onAsk(question);
        if (answers.empty())
            return TrustAnswer::Cancel;
        const TrustAnswer next = answers.front();
        answers.pop_front();
        return next;
    }

    QList<CertificateQuestion> asked;
    std::deque<TrustAnswer> answers;
    std::function<void(const CertificateQuestion&)> onAsk;
};

} // namespace tollvex::testing
