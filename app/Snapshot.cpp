// SPDX-License-Identifier: MIT
// The snapshot command; see Snapshot.h.
#include "app/Snapshot.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <GL/gl.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/CommandLine.h"
#include "app/OutputFile.h"
#include "app/core/HeldSignals.h"
#include "app/headless/HeadlessGL.h"
#include "commands/KeyTable.h"
#include "commands/ProgramState.h"
#include "commands/VirtualKeys.h"
#include "navigation/Look.h"
#include "scene/Frame.h"

namespace {

// The window's side of the commands, for a window that is never shown: the
// monitors stay hidden, and smoothing is switched on the current context.
class TSnapshotHost : public TCommandHost {
public:
    void CloseMainWindow() override {}
    bool MonitorVisible(int index) const override { return monitors_[index]; }
    void SetMonitorVisible(int index, bool visible) override { monitors_[index] = visible; }
    void ShowModalMessage(const std::string&) override {}
    void SetSmoothing(bool on) override { SetPolygonAndLineSmoothing(on); }
    void RequestRepaint() override {}

private:
    bool monitors_[kMonitorCount] = {};
};

void PressKey(TCommandHost& host, uint16_t key)
{
    FormKeyDown(host, key);
    FormKeyUp(key);
}

// Window creation (the records, then the GL state once the context is
// current) and the first activation's E and Backspace.
void EnterStartState(TCommandHost& host)
{
    ResetProgramState();  // creation's records, with no cursor to move
    SetCreationGLState();
    host.SetSmoothing(SmoothingOff == 0);
    PressKey(host, vkE);
    PressKey(host, vkBack);
}

void ApplyInputs(TCommandHost& host, const TSnapshotOptions& o)
{
    if (o.ViewKey != vkNone)
        PressKey(host, o.ViewKey);
    if (!o.LampsOn)
        PressKey(host, vkE);
    for (int i = 0; i < o.SunPresses; ++i)
        PressKey(host, vkKey0);
    for (int i = 0; i < -o.SunPresses; ++i)
        PressKey(host, vkKey9);
    for (int item : o.HiddenItems)
        PopupMenuItems[item].Click(host);
    if (o.Smooth)
        PolygonSmoothOnOff1Click(host);
}

// GL rows run bottom to top, image rows top to bottom.
QImage ImageFromGL(const std::vector<unsigned char>& rgb, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rgb.data() + static_cast<size_t>(height - 1 - y) * row, row);
    return image;
}

// Standard output takes the whole picture at once, after it was encoded.
bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int WriteToStandardOutput(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return Fail("cannot encode the picture: " + writer.errorString().toStdString());
    if (!WriteAll(STDOUT_FILENO, bytes))
        return Fail(std::string("cannot write the picture to standard output: ") + std::strerror(errno));
    return 0;
}

}  // namespace

int RunSnapshot(const TSnapshotOptions& o)
{
    const bool toStandardOutput = o.File == "-";
    const QString file = QString::fromStdString(o.File);
    if (!toStandardOutput)
        if (const std::string problem = OutputTargetProblem(file); !problem.empty())
            return Fail(problem);
    // PNG bytes on a terminal are garbage on the screen and can upset the
    // terminal itself; the user meant to pipe or redirect them.
    if (toStandardOutput && isatty(STDOUT_FILENO))
        return Fail("will not write the picture to a terminal; redirect standard output to a file or a program");
    // Only a file has a temporary file to keep from being left behind; a
    // picture on its way to a pipe may be stopped at any time (a stalled
    // reader must not make the program deaf to Ctrl+C).
    std::optional<TQuitSignalsHeld> signalsHeld;  // destroyed last, after the temporary file
    if (!toStandardOutput)
        signalsHeld.emplace();
    // The picture goes to a temporary file beside the target; nothing
    // appears under the target's name unless the whole picture was written.
    QSaveFile out(file);
    if (!toStandardOutput && !out.open(QIODevice::WriteOnly))
        return Fail("cannot write '" + o.File + "': " + out.errorString().toStdString());

    HeadlessGL gl(o.Width, o.Height);
    if (!gl.ok())
        return Fail("cannot render the snapshot: " + gl.error());
    TSnapshotHost host;
    EnterStartState(host);
    ApplyInputs(host, o);
    RenderFrame(o.Width, o.Height, CameraSnapshot());
    glFinish();
    const GLenum glError = glGetError();
    const std::vector<unsigned char> rgb = gl.readPixels();
    ReleaseQuadric();
    if (glError != GL_NO_ERROR)
        return Fail("cannot render the snapshot: OpenGL error " + std::to_string(glError));

    const QImage image = ImageFromGL(rgb, o.Width, o.Height);
    if (image.isNull())
        return Fail("cannot hold a picture of " + std::to_string(o.Width) + "x" + std::to_string(o.Height) +
                    " pixels in memory");
    if (toStandardOutput)
        return WriteToStandardOutput(image);
    QImageWriter writer(&out, PictureFormatName(o.Format));
    if (!writer.write(image))
        return Fail("cannot write '" + o.File + "': " + writer.errorString().toStdString());
    // The target may have changed while the picture was made.
    if (const std::string problem = OutputTargetProblem(file); !problem.empty())
        return Fail(problem);
    if (signalsHeld->QuitPending())
        return 1;  // the temporary file goes, then the signal ends the program
    if (!out.commit())
        return Fail("cannot write '" + o.File + "': " + out.errorString().toStdString());
    return 0;
}
