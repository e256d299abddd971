#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace tollvex {

// This build's release version: its version 1.4.52 written as one number, 1452, the number the
// server directory carries.
static_assert(TOLLVEX_VERSION_MINOR < 10 && TOLLVEX_VERSION_PATCH < 100, "one number needs these ranges");
constexpr qint64 ThisReleaseVersion =
    TOLLVEX_VERSION_MAJOR * 1000 + TOLLVEX_VERSION_MINOR * 100 + TOLLVEX_VERSION_PATCH;

// The platform this build runs on, as release manifests name it: "linux-x86_64".
QString ThisPlatform();

// What the signed manifest beside a published program ("updater.exe.release") states:
//
//   tollvex-release 1
//   file=updater.exe
//   platform=linux-x86_64
//   version=1453
//   size=151344
//   sha256=<64 hex digits>
//
// Lines end in LF or CR LF; other keys are ignored, so later releases can add some.
struct ReleaseManifest {
    QString file;
    QString platform;
    qint64 version = 0;
    qint64 size = 0;
    QByteArray sha256; // lower-case hex
};

// Reads a manifest; `manifestName` names it in messages.
Result<ReleaseManifest> ReadReleaseManifest(const QByteArray& text, const QString& manifestName);

// What the program that asks for an update accepts.
struct ReleaseWanted {
    QString file;              // the name asked for on the site: "updater.exe"
    qint64 minimumVersion = 0; // an older release is refused
};

// The manifest is for the file asked for, this platform and a release no older than wanted.
Status CheckReleaseManifest(const ReleaseManifest& manifest, const ReleaseWanted& wanted);

// The downloaded bytes have the size and SHA-256 digest the manifest states.
Status CheckReleaseBytes(const QByteArray& data, const ReleaseManifest& manifest);

// The bytes are an ELF program this machine runs: the class, byte order and machine of the
// running program, for Linux, a program or position-independent executable.
Status CheckRunsOnThisMachine(const QByteArray& data, const QString& fileName);

} // namespace tollvex
