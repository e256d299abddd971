/*
 * Reads registry values through the Registry interface, finds and starts the system information
 * program, and records a desktop program where that search looks first. StartSysInfo tries the
 * program's own entry, then the shared tools folder. RegisterSystemInformationProgram writes the
 * first entry, which StartSysInfo then reads through GetKeyValue.
 */
#include "system_info.h"

#include "common/file_exists.h"
#include "platform/program_launcher.h"

#include <QDir>
#include <QStandardPaths>

#include <array>
#include <cstdint>

namespace tollvex {

namespace {

constexpr std::uint32_t KeyAccess = 0x2003F;
// This is both the buffer's capacity and the size handed to query.
constexpr std::uint32_t ValueBufferSize = 1024;

const QString InfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString InfoValue = QStringLiteral("PATH");
const QString ToolsKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString ToolsValue = QStringLiteral("MSINFO");
const QString InfoProgram = QStringLiteral("MSINFO32.EXE");

bool start(const SysInfoLauncher& launcher, const QString& program)
{
    // An empty path never reaches the launcher; it counts as a failed start.
    return !program.isEmpty() && launcher(program).ok();
}

} // namespace

bool GetKeyValue(Registry& registry, Registry::Root KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                 QString& KeyVal)
{
    Registry::Handle key = 0;
    if (registry.open(KeyRoot, KeyName, KeyAccess, &key) != Registry::Success) {
        KeyVal.clear();
        return false;
    }
    std::array<char, ValueBufferSize> buffer{};
    // After query, `size` is taken as the length of the value's data.
    std::uint32_t size = ValueBufferSize;
    Registry::ValueType type = Registry::None;
    if (registry.query(key, SubKeyRef, &type, buffer.data(), &size) != Registry::Success) {
        KeyVal.clear();
        // The opened key is closed on this failure path as well as on success.
        registry.close(key);
        return false;
    }
    QByteArray value(buffer.data(), static_cast<qsizetype>(size));
    // A registry string arrives with its terminating zero, which would otherwise end up in the
    // text.
    if (value.endsWith('\0'))
        value.chop(1);
    if (type == Registry::String) {
        KeyVal = QString::fromLocal8Bit(value);
    } else if (type == Registry::Dword) {
        std::uint32_t number = 0; // stored least significant byte first
        // The bytes 2A 01 00 00 are read from the last to the first: 0, 0, then 1, then 1 * 256 +
        // 42 = 298. Fewer than 4 bytes use only those present.
        for (qsizetype i = std::min<qsizetype>(value.size(), 4) - 1; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value[i]);
        KeyVal = QString::number(number);
    }
    registry.close(key);
    return true;
}

Status StartSystemInformationProgram(const QString& program)
{
    return StartProgram(program, {}, WindowStyle::NormalWithFocus);
}

void StartSysInfo(Registry& registry, MessageBoxes& boxes, const SysInfoLauncher& launcher)
{
    const auto unavailable = [&boxes] {
        boxes.show({QStringLiteral("System Information Is Unavailable At This Time"),
                    QStringLiteral("Tollvex_CLient"), MessageBoxes::Icon::None, MessageBoxes::Buttons::Ok});
    };
    QString path;
    if (GetKeyValue(registry, Registry::Root::LocalMachine, InfoKey, InfoValue, path)) {
        // The entry names the program itself: it is started as it is, untested.
        if (!start(launcher, path))
            unavailable();
        // When this entry is present, its failure is final. The tools folder is then not tried.
        return;
    }
    QString folder;
    if (GetKeyValue(registry, Registry::Root::LocalMachine, ToolsKey, ToolsValue, folder)) {
        const QString program = QDir(folder).filePath(InfoProgram);
        // The folder comes from the registry, so the program is checked to exist before anything
        // is started.
        if (FileExists(program) && start(launcher, program))
            return;
    }
    unavailable();
}

void RegisterSystemInformationProgram(Registry& registry)
{
    // The first program found on the PATH wins. If none is found, nothing is written.
    for (const char* name : {"hardinfo", "kinfocenter", "gnome-system-monitor"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) {
            // The trailing zero matches a registry string; GetKeyValue drops it again when
            // reading.
            registry.setValue(Registry::Root::LocalMachine, InfoKey, InfoValue,
                              {Registry::String, program.toLocal8Bit() + '\0'});
            return;
        }
    }
}

} // namespace tollvex
