/*
 * Makes program files for release tests from the ELF binary at TOLLVEX_STAND_IN, and signs them
 * into release folders by running the release script. A label line appended after the binary makes
 * each program's bytes different. Two variants change the ELF headers so that the program cannot
 * be started. ReleaseKey has the script make a key, and PublishRelease signs with its private key
 * file.
 */
#include "release_support.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <elf.h>
#include <link.h>

#include <cstring>

namespace tollvex::testing {

namespace {

QByteArray standIn()
{
    QFile file(QStringLiteral(TOLLVEX_STAND_IN));
    // If the file cannot be read this is empty, and every program built from it is just its label
    // line.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ScriptRun {
    bool ok = false;
    QString output;
    QString errors;
};

ScriptRun runReleaseScript(const QStringList& arguments)
{
    QProcess script;
    script.start(QStringLiteral(TOLLVEX_RELEASE_SCRIPT), arguments);
    ScriptRun run;
    // ok needs the script to end within 60 s, normally, with exit code 0; errors joins stderr with
    // QProcess's own error text.
    run.ok = script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit &&
             script.exitCode() == 0;
    run.output = QString::fromUtf8(script.readAllStandardOutput());
    run.errors = QString::fromUtf8(script.readAllStandardError()) + script.errorString();
    return run;
}

} // namespace

QByteArray StandInProgram(const QString& label)
{
    return standIn() + "\nstand-in:" + label.toUtf8() + '\n';
}

QByteArray UnstartableProgram()
{
    QByteArray program = StandInProgram(QStringLiteral("must never run"));
    ElfW(Ehdr) header;
    // The header is read from the start of the bytes; program headers start at e_phoff and lie
    // e_phentsize bytes apart.
    std::memcpy(&header, program.constData(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, program.constData() + header.e_phoff + i * header.e_phentsize, sizeof segment);
        if (segment.p_type != PT_INTERP)
            continue;
        // "/lib64/ld-linux-x86-64.so.2" becomes a loader that exists nowhere.
        const auto lastCharacter = static_cast<qsizetype>(segment.p_offset + segment.p_filesz - 2);
        // The PT_INTERP path ends in a NUL byte, so p_filesz - 2 is the path's last character.
        program[lastCharacter] = 'X';
        return program;
    }
    return {}; // a stand-in without a loader cannot be broken this way; the caller's checks fail
}

QByteArray ProgramOfAnotherMachine()
{
    QByteArray program = StandInProgram(QStringLiteral("must never run"));
    ElfW(Ehdr) header;
    std::memcpy(&header, program.constData(), sizeof header);
    // Swapping between AArch64 and x86-64 gives the other machine, whichever of the two the binary
    // was built for.
    header.e_machine = header.e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    std::memcpy(program.data(), &header, sizeof header);
    return program;
}

ReleaseKey::ReleaseKey()
{
    const ScriptRun run = runReleaseScript({QStringLiteral("new-key"), privateKeyFile()});
    m_publicKey = run.output.trimmed();
    // The script prints the public key on stdout; an empty key counts as a failure.
    if (!run.ok || m_publicKey.isEmpty())
        m_error = QStringLiteral("tools/release new-key failed: ") + run.errors;
}

QString PublishRelease(const QString& folder, const QByteArray& program, const Release& release,
                       const ReleaseKey& key)
{
    QTemporaryDir build;
    const QString source = build.filePath(QStringLiteral("program"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(program) != program.size())
        return QStringLiteral("the program could not be written to ") + source;
    file.close();
    QStringList arguments{QStringLiteral("sign"),
                          QStringLiteral("--key"),
                          key.privateKeyFile(),
                          QStringLiteral("--version"),
                          QString::number(release.version),
                          QStringLiteral("--out"),
                          folder};
    if (!release.platform.isEmpty())
        arguments << QStringLiteral("--platform") << release.platform;
    // The last argument pairs the source with its release name, as <build>/program=name;
    // --platform is passed only when a platform is set.
    arguments << source + QLatin1Char('=') + release.name;
    const ScriptRun run = runReleaseScript(arguments);
    // Empty on success, otherwise the script's errors.
    return run.ok ? QString() : QStringLiteral("tools/release sign failed: ") + run.errors;
}

} // namespace tollvex::testing
