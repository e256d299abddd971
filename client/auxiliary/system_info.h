#pragma once

#include "platform/message_boxes.h"
#include "platform/registry.h"
#include "platform/result.h"

#include <QString>

#include <functional>

namespace tollvex {

// Reads the value `SubKeyRef` of the key `KeyName` under `KeyRoot` into `KeyVal`: a string as
// its text, a 32-bit number as its decimal text; a value of another type leaves `KeyVal` as it
// was. The key is opened for more than reading (access 0x2003F), so a key the customer may not
// change counts as missing. Values longer than 1024 bytes are not read; a value of size 0 reads as
// an empty text. One trailing zero byte is dropped. On failure `KeyVal` becomes empty and the
// result is false.
bool GetKeyValue(Registry& registry, Registry::Root KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                 QString& KeyVal);

// Starts the system information program, without waiting for it.
using SysInfoLauncher = std::function<Status(const QString& program)>;

// The real start: a normal window that takes the focus.
Status StartSystemInformationProgram(const QString& program);

// Finds the system information program through the registry (its own entry, else the shared
// tools folder when the program is there) and starts it; when that fails in any way, says
// "System Information Is Unavailable At This Time".
void StartSysInfo(Registry& registry, MessageBoxes& boxes, const SysInfoLauncher& launcher);

// Enters this desktop's system information program, when one is installed, where
// StartSysInfo looks first.
void RegisterSystemInformationProgram(Registry& registry);

} // namespace tollvex
