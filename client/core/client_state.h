#pragma once

#include <QString>

#include <cstdint>

namespace tollvex {

// The client state that the window's handlers share.
struct ClientState {
    std::int16_t CurrentSlot = 0; // list position of the server being shown
    std::int16_t PendingSlot = 0; // list position awaiting its access code
    QString CurrentServerNumber;  // e.g. "12", "-3"
    QString TempDir;              // scratch folder with a trailing separator
    bool QuitAllowed = false;     // Quit acts only while true
    int RunTicks = 0;             // minutes counted toward the run limit
};

constexpr int RunLimitMinutes = 60;
constexpr int RunLimitTickMs = 60000;

} // namespace tollvex
