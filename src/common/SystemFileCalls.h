#pragma once
#include <QString>

// The few file operations Qt does not offer in the form the program needs, done with the
// system's own calls.
namespace peldora {

// Renames `from` to `to` in one step of the file system that refuses when anything at all is
// at `to` (a dangling link too): the kernel's no-replace rename, or, where the file system lacks
// it, a hard link under the new name and then the old name's removal. Never copies. A link as
// `from` is renamed as the link. True when the rename happened.
bool RenameNoReplace(const QString& from, const QString& to);

// Whether both paths reach the same file (the same device and inode), following links on the
// way. False when either cannot be reached.
bool IsSameFile(const QString& a, const QString& b);

} // namespace peldora
