/*
 * Collects the server files as loaded: both rich text boxes' whole text as file bytes, plus the
 * invite and muzzle lists' loaded bytes.
 */
#include "server_settings.h"

namespace tollvex {

ServerFiles LoadedFiles(const LoadedSettings& loaded)
{
    ServerFiles files;
    files[ServerFile::Player] = FileBytesFromText(loaded.RichTextBox1.WholeText());
    files[ServerFile::Core] = FileBytesFromText(loaded.RichTextBox2.WholeText());
    files[ServerFile::Invite] = loaded.invite.loadedBytes();
    files[ServerFile::Muzzle] = loaded.muzzle.loadedBytes();
    return files;
}

} // namespace tollvex
