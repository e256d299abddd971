#pragma once

#include "common/certificate_trust.h"

#include <QDialog>

class QPushButton;

namespace tollvex {

// Shows a certificate that did not verify, or one that changed since it was trusted, and
// asks whether to trust it always, once, or not at all. Closing it is "Cancel".
class CertificateDialog : public QDialog {
    Q_OBJECT

public:
    explicit CertificateDialog(const CertificateQuestion& question, QWidget* parent = nullptr);

    TrustAnswer answer() const { return m_answer; }
    QPushButton* trustAlways() const { return m_trustAlways; }
    QPushButton* trustOnce() const { return m_trustOnce; }

private:
    void finishWith(TrustAnswer answer);

    TrustAnswer m_answer = TrustAnswer::Cancel;
    QPushButton* m_trustAlways = nullptr;
    QPushButton* m_trustOnce = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The desktop's answer to a certificate question: the dialog, modal over `parent`.
class DesktopCertificateQuestions final : public CertificateQuestions {
public:
    explicit DesktopCertificateQuestions(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }
    TrustAnswer ask(const CertificateQuestion& question) override;

private:
    QWidget* m_parent;
};

} // namespace tollvex
