// SPDX-License-Identifier: MIT
// The pointer lock and relative motion on Qt's Wayland connection; see
// WaylandPointer.h.
#include "window/WaylandPointer.h"

#include <QGuiApplication>
#include <QObject>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <wayland-client.h>

#include "pointer-constraints-unstable-v1-client-protocol.h"
#include "relative-pointer-unstable-v1-client-protocol.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "navigation/PointerLock.h"
#include "window/Desktop.h"

namespace {

// Seat version 5: enter, leave, frame and the axis events as they stood;
// nothing here needs the later ones.
constexpr uint32_t kSeatVersion = 5;

}  // namespace

struct TWaylandPointer::Impl {
    Hooks hooks;
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    zwp_pointer_constraints_v1* constraints = nullptr;
    zwp_relative_pointer_manager_v1* relativeManager = nullptr;
    zwp_relative_pointer_v1* relative = nullptr;
    zwp_locked_pointer_v1* lock = nullptr;
    // The window thread's dispatches, queued from the reader thread; gone
    // with the object, and with it any dispatch still queued.
    QObject context;
    std::thread reader;
    int wake = -1;  // eventfd: the reader leaves its wait
    std::mutex mutex;
    std::condition_variable dispatched;
    bool dispatchQueued = false;
    bool stop = false;
    // A fact of the hold changed in the events dispatched so far: the window
    // layer decides once they are all in (a pointer crossing between two of
    // the form's surfaces comes as a leave and an enter, which must not give
    // the lock up and take it again).
    bool changed = false;

    ~Impl();
    void Read();
    void DispatchOnWindowThread();
};

namespace {

using Impl = TWaylandPointer::Impl;

extern const wl_seat_listener kSeat;

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* p = static_cast<Impl*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !p->seat) {
        p->seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
        // At once: the seat's first capabilities may come in the same read
        // as the registry's last global, and an event with no listener is lost.
        wl_seat_add_listener(p->seat, &kSeat, p);
    } else if (std::strcmp(interface, zwp_pointer_constraints_v1_interface.name) == 0 && !p->constraints)
        p->constraints = static_cast<zwp_pointer_constraints_v1*>(
            wl_registry_bind(registry, name, &zwp_pointer_constraints_v1_interface, 1));
    else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0 && !p->relativeManager)
        p->relativeManager = static_cast<zwp_relative_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_relative_pointer_manager_v1_interface, 1));
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {Global, GlobalRemove};

void PointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t, wl_fixed_t)
{
    auto* p = static_cast<Impl*>(data);
    const bool ours = surface && p->hooks.OwnsSurface(surface);
    // The form shows no cursor. Qt 6.4 hides a blank cursor only once it
    // has shown another one, so until then the compositor would go on
    // showing its own over the picture.
    if (ours)
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    NoteLockInside(ours);
    p->changed = true;
}

void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*)
{
    // The pointer goes to another surface, one of the form's or not (the
    // menu, a message box, another window): the enter that follows tells.
    NoteLockInside(false);
    static_cast<Impl*>(data)->changed = true;
}

void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointer = {PointerEnter,        PointerLeave,       PointerMotion,     PointerButton,
                                      PointerAxis,         PointerFrame,       PointerAxisSource, PointerAxisStop,
                                      PointerAxisDiscrete, PointerAxisValue120};

void KeyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t)
{
    close(fd);  // Qt reads the keys; only the focus matters here
}

void KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*)
{
    auto* p = static_cast<Impl*>(data);
    const bool ours = surface && p->hooks.OwnsSurface(surface);
    NoteLockFocus(ours);
    p->hooks.Focus(ours);
    p->changed = true;
}

void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*)
{
    auto* p = static_cast<Impl*>(data);
    NoteLockFocus(false);
    p->hooks.Focus(false);
    p->changed = true;
}

void KeyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void KeyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboard = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                        KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

// The release requests came with later versions than the objects.
void ReleasePointer(wl_pointer* pointer)
{
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer);
    else
        wl_pointer_destroy(pointer);
}

void ReleaseKeyboard(wl_keyboard* keyboard)
{
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard);
    else
        wl_keyboard_destroy(keyboard);
}

// The relative pointer of our pointer, once both exist.
void AddRelativePointer(Impl* p)
{
    if (p->relative || !p->pointer || !p->relativeManager)
        return;
    p->relative = zwp_relative_pointer_manager_v1_get_relative_pointer(p->relativeManager, p->pointer);
    static const zwp_relative_pointer_v1_listener relative = {[](void* data, zwp_relative_pointer_v1*, uint32_t,
                                                                 uint32_t, wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t,
                                                                 wl_fixed_t) {
        auto* p = static_cast<Impl*>(data);
        if (const TTravelOut client = NoteRelativeMotion(wl_fixed_to_double(dx), wl_fixed_to_double(dy)))
            p->hooks.Travel(*client);
    }};
    zwp_relative_pointer_v1_add_listener(p->relative, &relative, p);
}

void SeatCapabilities(void* data, wl_seat* seat, uint32_t caps)
{
    auto* p = static_cast<Impl*>(data);
    if (!(caps & WL_SEAT_CAPABILITY_POINTER) && p->pointer) {
        if (p->lock) {
            zwp_locked_pointer_v1_destroy(p->lock);
            p->lock = nullptr;
            NoteLockNotMade();
        }
        if (p->relative)
            zwp_relative_pointer_v1_destroy(p->relative);
        p->relative = nullptr;
        ReleasePointer(p->pointer);
        p->pointer = nullptr;
        NoteLockInside(false);
        p->changed = true;
    }
    if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && p->keyboard) {
        ReleaseKeyboard(p->keyboard);
        p->keyboard = nullptr;
        NoteLockFocus(false);
        p->hooks.Focus(false);
        p->changed = true;
    }
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !p->pointer) {
        p->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(p->pointer, &kPointer, p);
        AddRelativePointer(p);
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !p->keyboard) {
        p->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(p->keyboard, &kKeyboard, p);
    }
}

void SeatName(void*, wl_seat*, const char*) {}

extern const wl_seat_listener kSeat = {SeatCapabilities, SeatName};

const zwp_locked_pointer_v1_listener kLock = {
    [](void* data, zwp_locked_pointer_v1*) {
        NoteLocked();
        static_cast<Impl*>(data)->changed = true;
    },
    [](void* data, zwp_locked_pointer_v1*) {
        NoteUnlocked();
        static_cast<Impl*>(data)->changed = true;
    },
};

QPlatformNativeInterface* Native()
{
    return qGuiApp ? qGuiApp->platformNativeInterface() : nullptr;
}

}  // namespace

wl_surface* WaylandSurfaceOf(QWindow* window)
{
    QPlatformNativeInterface* native = Native();
    if (!native || !window || !window->handle() || !OnWayland())
        return nullptr;
    return static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
}

Impl::~Impl()
{
    if (reader.joinable()) {
        {
            std::lock_guard guard(mutex);
            stop = true;
        }
        dispatched.notify_all();
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wake, &one, sizeof one);
        reader.join();
    }
    if (wake >= 0)
        close(wake);
    if (lock)
        zwp_locked_pointer_v1_destroy(lock);
    if (relative)
        zwp_relative_pointer_v1_destroy(relative);
    if (pointer)
        ReleasePointer(pointer);
    if (keyboard)
        ReleaseKeyboard(keyboard);
    if (constraints)
        zwp_pointer_constraints_v1_destroy(constraints);
    if (relativeManager)
        zwp_relative_pointer_manager_v1_destroy(relativeManager);
    if (seat) {
        if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(seat);
        else
            wl_seat_destroy(seat);
    }
    if (registry)
        wl_registry_destroy(registry);
    if (display)
        wl_display_flush(display);
    if (queue)
        wl_event_queue_destroy(queue);
}

void Impl::Read()
{
    // The documented way for a thread to read a connection others read too:
    // prepare, wait for data, read (the last reader to arrive reads for all).
    // Events for our queue are then dispatched on the window thread, and
    // this thread waits for that before it prepares again.
    const int fd = wl_display_get_fd(display);
    for (;;) {
        while (wl_display_prepare_read_queue(display, queue) != 0) {
            std::unique_lock guard(mutex);
            if (stop)
                return;
            if (!dispatchQueued) {
                dispatchQueued = true;
                QMetaObject::invokeMethod(
                    &context, [this] { DispatchOnWindowThread(); }, Qt::QueuedConnection);
            }
            dispatched.wait(guard, [this] { return stop || !dispatchQueued; });
            if (stop)
                return;
        }
        wl_display_flush(display);
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        const int n = poll(fds, 2, -1);
        if (n > 0 && (fds[0].revents & POLLIN) && !(fds[1].revents & POLLIN)) {
            if (wl_display_read_events(display) != 0)
                return;  // the connection is gone; Qt reports that itself
        } else {
            wl_display_cancel_read(display);
            if ((fds[1].revents & POLLIN) || (fds[0].revents & (POLLERR | POLLHUP)))
                return;
        }
    }
}

void Impl::DispatchOnWindowThread()
{
    // A broken connection dispatches nothing: the reader stops instead of
    // asking again and again (Qt reports the broken connection itself).
    const bool broken = wl_display_dispatch_queue_pending(display, queue) < 0;
    wl_display_flush(display);
    {
        std::lock_guard guard(mutex);
        dispatchQueued = false;
        stop = stop || broken;
    }
    dispatched.notify_all();
    if (changed && !broken) {
        changed = false;
        hooks.Changed();
    }
}

std::unique_ptr<TWaylandPointer> TWaylandPointer::Create(Hooks hooks)
{
    if (!OnWayland())
        return nullptr;
    QPlatformNativeInterface* native = Native();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->hooks = std::move(hooks);
    impl->display = display;
    impl->queue = wl_display_create_queue(display);
    // The registry on our queue, so that everything made from it is too.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), impl->queue);
    impl->registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(impl->registry, &kRegistry, impl.get());
    if (wl_display_roundtrip_queue(display, impl->queue) < 0)
        return nullptr;
    if (!impl->constraints || !impl->relativeManager)
        return nullptr;  // the platform choice said so already
    if (!impl->seat) {
        std::fprintf(stderr, "streetscene: this Wayland compositor offers no seat: mouse look is off\n");
        return nullptr;
    }
    // A seat may have no pointer yet (a mouse is plugged in later); its
    // capabilities come again when it gets one.
    if (wl_display_roundtrip_queue(display, impl->queue) < 0)
        return nullptr;
    AddRelativePointer(impl.get());
    impl->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->wake < 0)
        return nullptr;
    Impl* p = impl.get();
    impl->reader = std::thread([p] { p->Read(); });
    return std::unique_ptr<TWaylandPointer>(new TWaylandPointer(std::move(impl)));
}

TWaylandPointer::TWaylandPointer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TWaylandPointer::~TWaylandPointer() = default;

void TWaylandPointer::Hold(bool windowKeeps, TPoint centre, double hintX, double hintY)
{
    Impl& p = *impl_;
    switch (HoldLock(windowKeeps, centre)) {
    case TLockRequest::Take:
        if (wl_surface* surface = p.pointer ? p.hooks.LockSurface() : nullptr) {
            p.lock = zwp_pointer_constraints_v1_lock_pointer(p.constraints, surface, p.pointer, nullptr,
                                                             ZWP_POINTER_CONSTRAINTS_V1_LIFETIME_PERSISTENT);
            zwp_locked_pointer_v1_add_listener(p.lock, &kLock, &p);
            // Surface state: the GL surface above commits every frame, the
            // form's own surface seldom, so it is committed here.
            zwp_locked_pointer_v1_set_cursor_position_hint(p.lock, wl_fixed_from_double(hintX),
                                                           wl_fixed_from_double(hintY));
            wl_surface_commit(surface);
        } else {
            NoteLockNotMade();
        }
        break;
    case TLockRequest::Release:
        if (p.lock) {
            zwp_locked_pointer_v1_destroy(p.lock);
            p.lock = nullptr;
        }
        break;
    case TLockRequest::Keep:
        break;
    }
    wl_display_flush(p.display);
}

TWaylandOffer ProbeWaylandOffer()
{
    TWaylandOffer offer{};
    // A display name is looked for in XDG_RUNTIME_DIR; without one the
    // library would print its own complaint before failing.
    // A connection handed over by the parent (WAYLAND_SOCKET) can be used
    // once, by Qt: it is taken to offer what mouse look needs, and the
    // window says so when it does not.
    if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket && *socket)
        return {true, true, true, true};
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!name || (name[0] != '/' && (!runtime || !*runtime)))
        return offer;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return offer;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            auto* o = static_cast<TWaylandOffer*>(data);
            if (std::strcmp(interface, "xdg_wm_base") == 0)
                o->XdgShell = true;
            else if (std::strcmp(interface, zwp_pointer_constraints_v1_interface.name) == 0)
                o->PointerConstraints = true;
            else if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0)
                o->RelativePointer = true;
        },
        GlobalRemove};
    wl_registry_add_listener(registry, &listener, &offer);
    offer.Reached = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!offer.Reached)
        offer = {};
    return offer;
}
