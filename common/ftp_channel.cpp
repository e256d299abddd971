// Placeholder until the libcurl worker lands.
#include "ftp_channel.h"

namespace tollvex {

class FtpChannel::Worker {};

FtpChannel::FtpChannel(QObject* parent) : QObject(parent) {}
FtpChannel::~FtpChannel() = default;
void FtpChannel::setUrl(const QString&) {}
QString FtpChannel::url() const { return {}; }
void FtpChannel::setProtocol(Protocol) {}
void FtpChannel::setRemotePort(int) {}
void FtpChannel::setUserName(const QString&) {}
void FtpChannel::setPassword(const QString&) {}
void FtpChannel::setAccessType(int) {}
void FtpChannel::setRequestTimeout(int) {}
void FtpChannel::setTlsMode(TlsMode) {}
bool FtpChannel::Execute(const QString&) { return false; }
bool FtpChannel::StillExecuting() const { return false; }
QString FtpChannel::GetChunk(int) { return {}; }
Status FtpChannel::lastResult() const { return Error{QStringLiteral("not available")}; }
FtpCounters FtpChannel::counters() const { return {}; }
QString FtpChannel::currentFolder() const { return {}; }

Status RunFtpCommand(FtpChannel& channel, const QString& operation)
{
    channel.Execute(operation);
    return channel.lastResult();
}

} // namespace tollvex
