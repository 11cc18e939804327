// SPDX-License-Identifier: MIT
// Loaded with LD_PRELOAD, makes GLX refuse to bind a context to a window, as
// a server may while a window is being made or remade: the first
// REFUSE_MAKE_CURRENT_FIRST such requests, and every one made while the file
// named by REFUSE_MAKE_CURRENT_WHILE exists. A refused request unbinds the
// context that was current, as Mesa's GLX does when binding fails.
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<long> Requests{0};

bool Refuse()
{
    const char* first = std::getenv("REFUSE_MAKE_CURRENT_FIRST");
    const char* trigger = std::getenv("REFUSE_MAKE_CURRENT_WHILE");
    const long request = Requests++;
    return (first && request < std::atol(first)) || (trigger && access(trigger, F_OK) == 0);
}

template <class F> F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" Bool glXMakeCurrent(Display* dpy, GLXDrawable drawable, GLXContext ctx)
{
    using TMakeCurrent = Bool (*)(Display*, GLXDrawable, GLXContext);
    static const TMakeCurrent next = Next<TMakeCurrent>("glXMakeCurrent");
    if (ctx && drawable && Refuse()) {
        next(dpy, None, nullptr);
        return False;
    }
    return next(dpy, drawable, ctx);
}

extern "C" Bool glXMakeContextCurrent(Display* dpy, GLXDrawable draw, GLXDrawable read, GLXContext ctx)
{
    using TMakeContextCurrent = Bool (*)(Display*, GLXDrawable, GLXDrawable, GLXContext);
    static const TMakeContextCurrent next = Next<TMakeContextCurrent>("glXMakeContextCurrent");
    if (ctx && draw && Refuse()) {
        next(dpy, None, None, nullptr);
        return False;
    }
    return next(dpy, draw, read, ctx);
}
