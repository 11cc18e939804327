// SPDX-License-Identifier: MIT
// The frame's lower bound; see LowerBound.h.
#include "offscreen/headless/LowerBound.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "scene/Frame.h"
#include "scene/TileVisibility.h"

namespace {

// Every thing alone in a query of its own.
class TQueryProbe : public TTileProbe {
public:
    TQueryProbe() { Alone = true; }
    ~TQueryProbe() override
    {
        // Deleting the names needs the context they were made in to be current, so the probe must
        // go before the context does.
        if (!Queries_.empty())
            glDeleteQueries(static_cast<GLsizei>(Queries_.size()), Queries_.data());
    }
    // Opens the query that Done closes. Queries of one target cannot nest, so each thing must be
    // done before the next is taken.
    bool Take(int64_t index, bool object) override
    {
        if (object)
            Objects.push_back(index);
        // A thing's index is also its query's place. Names are made 4096 at a time: index 4096
        // with 4096 names grows the list to 8192.
        while (static_cast<int64_t>(Queries_.size()) <= index) {
            const size_t old = Queries_.size();
            Queries_.resize(old + 4096);
            glGenQueries(4096, Queries_.data() + old);
        }
        glBeginQuery(GL_SAMPLES_PASSED, Queries_[static_cast<size_t>(index)]);
        return true;
    }
    void Done(int64_t) override { glEndQuery(GL_SAMPLES_PASSED); }
    bool Counted(int64_t index) const
    {
        GLuint samples = 0;
        // GL_QUERY_RESULT waits until the result is there, so this is called after the whole frame
        // is drawn, not between things.
        glGetQueryObjectuiv(Queries_[static_cast<size_t>(index)], GL_QUERY_RESULT, &samples);
        return samples > 0;
    }

    std::vector<int64_t> Objects;

private:
    std::vector<GLuint> Queries_;
};

class TFilterProbe : public TTileProbe {
public:
    // Only a reference is kept, so the vector must outlive the probe.
    explicit TFilterProbe(const std::vector<uint8_t>& wins) : Wins_(wins) {}
    bool Take(int64_t index, bool) override
    {
        // An index past the end of the set is left undrawn instead of being read out of range.
        return index < static_cast<int64_t>(Wins_.size()) && Wins_[static_cast<size_t>(index)] != 0;
    }

private:
    const std::vector<uint8_t>& Wins_;
};

// Notes what the frame asks about: with the frame's rule on, that is what
// it draws.
class TRecordProbe : public TTileProbe {
public:
    bool Take(int64_t index, bool object) override
    {
        Taken.push_back(index);
        Objects += object ? 1 : 0;
        return true;
    }
    std::vector<int64_t> Taken;
    int64_t Objects = 0;
};

// A frame with the probe looking on: the literal frame, or with `skipping`
// the program's own.
void DrawWatched(int width, int height, const TCamera& cam, TTileProbe* probe, bool skipping = false)
{
    // The caller's setting is put back at the end, and TileProbe is cleared because the probe is a
    // local of the caller and would dangle after it returns.
    const bool was = TileSkipping.On;
    TileSkipping.On = skipping;
    TileProbe = probe;
    RenderFrame(width, height, cam);
    TileProbe = nullptr;
    TileSkipping.On = was;
}

}  // namespace

TLowerBound FindLowerBound(int width, int height, const TCamera& cam)
{
    DrawWatched(width, height, cam, nullptr);
    TQueryProbe probe;
    GLint depthFunc = GL_LESS;
    // The depth function is read so that it can be put back; the two masks are simply switched on
    // again afterwards.
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    DrawWatched(width, height, cam, &probe);
    glDepthFunc(static_cast<GLenum>(depthFunc));
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glFinish();

    TLowerBound bound;
    bound.Things = probe.Next;
    bound.Objects = static_cast<int64_t>(probe.Objects.size());
    // Sized for every thing, so one whose query counted nothing keeps its 0.
    bound.Wins.assign(static_cast<size_t>(probe.Next), 0);
    for (int64_t i = 0; i < probe.Next; ++i)
        if (probe.Counted(i)) {
            bound.Wins[static_cast<size_t>(i)] = 1;
            ++bound.WinningThings;
        }
    // Wins holds 0 or 1, so adding it up counts: objects at 2 and 5 with only Wins[2] set add 1.
    for (int64_t i : probe.Objects)
        bound.WinningObjects += bound.Wins[static_cast<size_t>(i)];
    // Leave the literal picture behind.
    DrawWatched(width, height, cam, nullptr);
    return bound;
}

TLowerBound FindProgramSet(int width, int height, const TCamera& cam)
{
    // One frame with skipping on is enough, as no depth comparison is needed. If the probe took 0
    // and 3 and Next is 5, Wins becomes 1, 0, 0, 1, 0 and WinningThings 2.
    TRecordProbe probe;
    DrawWatched(width, height, cam, &probe, true);
    TLowerBound set;
    set.Things = probe.Next;
    set.Wins.assign(static_cast<size_t>(probe.Next), 0);
    for (int64_t i : probe.Taken)
        set.Wins[static_cast<size_t>(i)] = 1;
    set.WinningThings = static_cast<int64_t>(probe.Taken.size());
    set.WinningObjects = probe.Objects;
    return set;
}

void DrawLowerBoundFrame(int width, int height, const TCamera& cam, const TLowerBound& bound)
{
    // Things are matched by index alone, so the set must come from the same view and size.
    // Skipping stays off in this frame, which leaves the choice to the filter.
    TFilterProbe probe(bound.Wins);
    DrawWatched(width, height, cam, &probe);
}
