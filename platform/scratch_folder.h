#pragma once

#include "result.h"

#include <QString>

#include <memory>
#include <vector>

class QLockFile;

namespace tollvex {

// The folder that holds the scratch folders of running clients: `configured`, or by default
// $XDG_RUNTIME_DIR/Tollvex, else a per-user folder in the temporary folder. A missing folder
// is made with mode 0700. The default folder is the client's own, and one open to others is
// made private. A folder the customer named is never changed: it is refused when it belongs
// to someone else or when others may rename what is in it, since they could put a folder of
// theirs in place of a client's.
Result<QString> PrepareScratchFolder(const QString& configured);

// The default location, before it is created.
QString DefaultScratchFolder();

// The scratch folder of one running client, inside the folder above, so that two clients
// never share a scratch file. It has a name of its own, mode 0700, and a lock file beside it
// that its client holds while it runs. The lock is taken before the folder is made and given
// up after it is gone, so a folder whose lock nobody holds belongs to a client that died.
class ClientScratch {
public:
    // Prepares the folder above, removes the leftovers of clients that died, and makes this
    // client's own folder.
    static Result<std::unique_ptr<ClientScratch>> Create(const QString& configured);
    ~ClientScratch();
    ClientScratch(const ClientScratch&) = delete;
    ClientScratch& operator=(const ClientScratch&) = delete;

    QString path() const { return m_path; }

    // Makes the folder again, with its name and lock, when it went while the client ran (a
    // cleaner of temporary files).
    Status Ensure();

    // Deletes the folder with everything in it, then gives up the lock. Should the folder not go
    // entirely, the lock file stays, so the next client to start finishes the job.
    void Remove();

private:
    using Locks = std::vector<std::unique_ptr<QLockFile>>;

    ClientScratch(QString configured, QString path, std::unique_ptr<QLockFile> lock, Locks unfinished);

    // Deletes, inside the folder above, every client folder whose lock no running client holds,
    // with its lock file. Nothing else there is touched: a folder without its lock file may be
    // someone else's. Returns the locks of folders that would not go entirely: held until this
    // process ends, they stay behind with the folders, for the next client to try again.
    static Locks removeLeftovers(const QString& scratchFolder);

    QString m_configured;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    Locks m_unfinished;
};

} // namespace tollvex
