// SPDX-License-Identifier: MIT
// Output files; see OutputFile.h.
#include "offscreen/OutputFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <sys/stat.h>

#include "offscreen/headless/HeldSignals.h"

namespace {

// What sits under a name that is not a regular file, for the refusal.
const char* KindOfSpecialFile(mode_t mode)
{
    // The mode comes from lstat, which describes the name itself. With stat a link would show up
    // as the thing it points to, and the link case below could not be reached.
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISLNK(mode))
        return "it is a symbolic link (name the file it points to instead)";
    if (S_ISCHR(mode))
        return "it is a character device";
    if (S_ISBLK(mode))
        return "it is a block device";
    if (S_ISFIFO(mode))
        return "it is a FIFO";
    if (S_ISSOCK(mode))
        return "it is a socket";
    return "it is not a regular file";
}

}  // namespace

std::string OutputTargetProblem(const QString& file)
{
    // A relative name is resolved against the current folder, so for "plot.png" it is the current
    // folder that is checked.
    const QFileInfo target(file);
    const QFileInfo folder(target.absolutePath());
    const std::string name = "'" + file.toStdString() + "'";
    if (!folder.exists())
        return "cannot write " + name + ": the folder '" + folder.filePath().toStdString() + "' does not exist";
    if (!folder.isDir())
        return "cannot write " + name + ": '" + folder.filePath().toStdString() + "' is not a folder";
    struct stat st {};
    // A failing lstat is not reported here: it is the normal result for a free name, and other
    // causes are left for the opening of the file to report.
    if (lstat(QFile::encodeName(file).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return "cannot write " + name + ": " + KindOfSpecialFile(st.st_mode);
    return {};
}

std::string WriteWholeFile(const QString& file, const QByteArray& bytes)
{
    const std::string name = "'" + file.toStdString() + "'";
    const TQuitSignalsHeld signalsHeld;  // destroyed last, after the temporary file
    // Until commit the bytes are in the temporary file. Each early return below destroys this
    // object uncommitted, which discards that file and leaves the target as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return "cannot write " + name + ": " + out.errorString().toStdString();
    // The name may have been taken by something else since the caller's own check.
    if (std::string problem = OutputTargetProblem(file); !problem.empty())
        return problem;
    if (signalsHeld.QuitPending())
        return "cannot write " + name + ": stopped by a signal";  // which ends the program on return
    // Commit can still fail after a good write, for instance when the last buffered bytes do not
    // reach the disk.
    if (!out.commit())
        return "cannot write " + name + ": " + out.errorString().toStdString();
    return {};
}

bool EncodePicture(const QImage& image, const char* format, QByteArray& bytes)
{
    bytes.clear();
    // The buffer writes straight into the caller's array, which may be left partly filled on
    // failure; its contents count only when the result is true.
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && QImageWriter(&buffer, format).write(image);
}
