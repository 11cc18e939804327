// SPDX-License-Identifier: MIT
// The snapshot command; see Snapshot.h.
#include "offscreen/Snapshot.h"

#include <QImage>

#include <GL/gl.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands/KeyTable.h"
#include "commands/ProgramState.h"
#include "commands/VirtualKeys.h"
#include "navigation/Look.h"
#include "offscreen/OutputFile.h"
#include "offscreen/headless/HeadlessGL.h"
#include "options/Exit.h"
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
    QByteArray bytes;
    if (!EncodePicture(image, toStandardOutput ? "png" : PictureFormatName(o.Format), bytes))
        return Fail("cannot encode the picture");
    if (toStandardOutput) {
        if (!WriteAll(STDOUT_FILENO, bytes))
            return Fail(std::string("cannot write the picture to standard output: ") + std::strerror(errno));
    } else if (const std::string problem = WriteWholeFile(file, bytes); !problem.empty()) {
        return Fail(problem);
    }
    return 0;
}
