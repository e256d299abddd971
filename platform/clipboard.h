#pragma once

#include "result.h"

#include <QString>

namespace tollvex {

// Plain-text clipboard of the desktop.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual Status setText(const QString& text) = 0;
};

class DesktopClipboard final : public Clipboard {
public:
    Status setText(const QString& text) override;
};

} // namespace tollvex
