// Definitions of the frame's module-level records (see Frame.h), apart from
// the frame code so that a group can be linked without the whole frame.
#include "scene/Frame.h"

TSceneToggles SceneToggles;
TFpsCounter FpsCounter;
TModelOffset ModelOffset;
GLUquadric* Quadric = nullptr;

void ResetFrameRecords()
{
    SceneToggles = {1, 1, 1, 1};
    FpsCounter = {0, 0, 0.0f};
}

namespace {
// Program-start values without a start-up routine to forget.
struct FrameRecordsInit {
    FrameRecordsInit() { ResetFrameRecords(); }
} frameRecordsInit;
}  // namespace
