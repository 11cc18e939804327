// The snapshot command; see Snapshot.h.
#include "app/Snapshot.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "app/CommandLine.h"
#include "app/headless/HeadlessGL.h"
#include "commands/KeyTable.h"
#include "commands/ProgramState.h"
#include "commands/VirtualKeys.h"
#include "navigation/Look.h"
#include "scene/Frame.h"

namespace {

int Fail(const std::string& line)
{
    std::fprintf(stderr, "streetscene: %s\n", line.c_str());
    return kExitFailure;
}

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

// A missing or unusable folder is reported before any rendering.
std::string TargetProblem(const QString& file)
{
    const QFileInfo target(file);
    const QFileInfo folder(target.absolutePath());
    const std::string name = "'" + file.toStdString() + "'";
    if (!folder.exists())
        return "cannot write " + name + ": the folder '" + folder.filePath().toStdString() + "' does not exist";
    if (!folder.isDir())
        return "cannot write " + name + ": '" + folder.filePath().toStdString() + "' is not a folder";
    if (target.isDir())
        return "cannot write " + name + ": it is a folder";
    return {};
}

}  // namespace

int RunSnapshot(const TSnapshotOptions& o)
{
    const QString file = QString::fromStdString(o.File);
    if (const std::string problem = TargetProblem(file); !problem.empty())
        return Fail(problem);
    // The picture goes to a temporary file beside the target; nothing
    // appears under the target's name unless the whole picture was written.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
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
    QImageWriter writer(&out, "png");
    if (!writer.write(image))
        return Fail("cannot write '" + o.File + "': " + writer.errorString().toStdString());
    if (!out.commit())
        return Fail("cannot write '" + o.File + "': " + out.errorString().toStdString());
    return 0;
}
