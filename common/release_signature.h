#pragma once

#include "app_config.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tollvex {

// The release public key built into this program (the CMake cache variable
// TOLLVEX_RELEASE_PUBLIC_KEY), in base64; empty when the build has none.
QString BuiltInReleaseKey();

// The keys a release may be signed with: the built-in one and the one [update] public_key
// names. Empty when there is neither: then nothing from the network may be run.
QStringList TrustedReleaseKeys(const AppConfig& config);

// Checks a detached Ed25519 signature (64 raw bytes) of `data`: valid when one of `keys` made
// it. A key is the path of a PEM public key file ("openssl pkey -pubout"), or the key inline in
// base64 (the raw 32 bytes, or the line between that file's BEGIN and END lines). `what` names
// the signed text in messages ("release manifest of the new updater.exe").
Status VerifySignature(const QByteArray& data, const QByteArray& signature, const QStringList& keys,
                       const QString& what);

} // namespace tollvex
