// Reading and writing picture and design files safely: only regular files,
// never blocking on a pipe or a device, never more than a set number of bytes,
// and never writing over one of the inputs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads the whole of a regular file (a symbolic link counts as what it names)
// into out. Folders, devices, named pipes and sockets are refused before
// anything is read, and a named pipe never blocks. A file of more than
// maxBytes is refused, however large it says it is. On failure out is empty
// and *error (when given) holds the reason, without the file's name, for the
// caller to put after it: "it is a folder, not a file", "No such file or
// directory".
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& out, QString* error = nullptr);

// Whether a picture may be written to output: it does not exist yet, or it is
// a regular file (or a symbolic link to one) that is not the same file as any
// of inputs (compared by device and inode, so a second name, a link or a
// relative path is caught). Folders, devices, named pipes and sockets are
// refused. Empty entries of inputs and inputs that do not exist are ignored.
// On failure *error (when given) says why, naming the output.
bool CheckOutputPath(const QString& output, const QStringList& inputs, QString* error = nullptr);
