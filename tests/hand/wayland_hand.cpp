// SPDX-License-Identifier: MIT
// The tests' hand on a Wayland compositor: a long-lived client that moves a
// virtual pointer and presses virtual keys through the compositor's own input
// protocols, so that clients (XWayland among them) get relative motion as
// from a mouse. wlroots compositors (sway) offer the virtual-pointer and
// virtual-keyboard protocols; KWin its fake-input protocol. A short-lived
// client would make a new input device per command, and a new keyboard's
// first keys get lost while its keymap is taken up.
//
// Usage: wayland_hand DIR. Reads lines from the FIFO DIR/in: the path of a
// FIFO to answer on, then xdotool's words (mousemove_relative -- DX DY,
// mousemove X Y, click N, mousedown N, mouseup N, key K..., keydown K,
// keyup K, sleep S). Answers "0" (done) or "1" (a word it does not know)
// once the compositor has taken every request of the line.
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake-input-client.h"
#include "virtual-keyboard-client.h"
#include "virtual-pointer-client.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    org_kde_kwin_fake_input* fake = nullptr;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* g = static_cast<Globals*>(data);
    const std::string i = interface;
    if (i == "wl_seat" && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (i == "zwlr_virtual_pointer_manager_v1")
        g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (i == "zwp_virtual_keyboard_manager_v1")
        g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    else if (i == "org_kde_kwin_fake_input" && version >= 4)
        g->fake = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {Global, GlobalRemove};

uint32_t NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// xdotool's key names (and X key codes, which are evdev codes plus 8).
int EvdevKey(const std::string& name)
{
    static const std::map<std::string, int> keys = {
        {"Escape", KEY_ESC},  {"Return", KEY_ENTER}, {"BackSpace", KEY_BACKSPACE},
        {"space", KEY_SPACE}, {"F1", KEY_F1},        {"F2", KEY_F2},
        {"F3", KEY_F3},       {"F4", KEY_F4},        {"F5", KEY_F5},
        {"F6", KEY_F6},       {"F7", KEY_F7},        {"F8", KEY_F8},
        {"Up", KEY_UP},       {"Down", KEY_DOWN},    {"Left", KEY_LEFT},
        {"Right", KEY_RIGHT}, {"1", KEY_1},          {"2", KEY_2},
        {"3", KEY_3},         {"4", KEY_4},          {"5", KEY_5},
        {"6", KEY_6},         {"7", KEY_7},          {"8", KEY_8},
        {"9", KEY_9},         {"0", KEY_0},          {"w", KEY_W},
        {"a", KEY_A},         {"s", KEY_S},          {"d", KEY_D},
        {"e", KEY_E},         {"r", KEY_R},          {"h", KEY_H},
        {"q", KEY_Q},
    };
    if (const auto it = keys.find(name); it != keys.end())
        return it->second;
    char* end = nullptr;
    const long code = std::strtol(name.c_str(), &end, 10);
    if (end && *end == '\0' && code > 8)
        return static_cast<int>(code - 8);
    return -1;
}

int Button(const std::string& n)
{
    return n == "1" ? BTN_LEFT : n == "2" ? BTN_MIDDLE : n == "3" ? BTN_RIGHT : -1;
}

class Hand {
public:
    Hand(wl_display* display, const Globals& g) : display_(display), g_(g)
    {
        if (g_.fake) {
            org_kde_kwin_fake_input_authenticate(g_.fake, "streetscene tests", "the tests' hand");
            return;
        }
        pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_.pointers, g_.seat);
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g_.keyboards, g_.seat);
        SendKeymap();
    }

    bool Run(const std::string& line)
    {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string s; in >> s;)
            w.push_back(s);
        for (size_t i = 0; i < w.size(); ++i) {
            const std::string& c = w[i];
            auto arg = [&](size_t k) -> std::string { return i + k < w.size() ? w[i + k] : ""; };
            if (c == "mousemove_relative") {
                size_t k = arg(1) == "--" ? 2 : 1;
                Move(std::atof(arg(k).c_str()), std::atof(arg(k + 1).c_str()));
                i += k + 1;
            } else if (c == "mousemove") {
                MoveTo(std::atoi(arg(1).c_str()), std::atoi(arg(2).c_str()));
                i += 2;
            } else if (c == "click" || c == "mousedown" || c == "mouseup") {
                const int b = Button(arg(1));
                if (b < 0)
                    return false;
                if (c != "mouseup")
                    Press(b, true);
                if (c != "mousedown")
                    Press(b, false);
                i += 1;
            } else if (c == "key" || c == "keydown" || c == "keyup") {
                // key takes every following word that names a key.
                size_t k = 1;
                for (; i + k < w.size() && EvdevKey(w[i + k]) >= 0; ++k) {
                    const int code = EvdevKey(w[i + k]);
                    if (c != "keyup")
                        Key(code, true);
                    if (c != "keydown")
                        Key(code, false);
                    if (c != "key")
                        break;
                }
                if (k == 1 && !(i + 1 < w.size() && EvdevKey(w[i + 1]) >= 0))
                    return false;
                i += c == "key" ? k - 1 : 1;
            } else if (c == "sleep") {
                Flush();
                std::this_thread::sleep_for(
                    std::chrono::microseconds(static_cast<long>(std::atof(arg(1).c_str()) * 1e6)));
                i += 1;
            } else {
                return false;
            }
        }
        Flush();
        return true;
    }

private:
    void Flush() { wl_display_roundtrip(display_); }
    void Move(double dx, double dy)
    {
        if (g_.fake) {
            org_kde_kwin_fake_input_pointer_motion(g_.fake, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
        } else {
            zwlr_virtual_pointer_v1_motion(pointer_, NowMs(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
            zwlr_virtual_pointer_v1_frame(pointer_);
        }
        Flush();  // one event per step, as a mouse reports them
    }
    void MoveTo(int x, int y)
    {
        if (g_.fake) {
            org_kde_kwin_fake_input_pointer_motion_absolute(g_.fake, wl_fixed_from_int(x), wl_fixed_from_int(y));
        } else {
            int w = 1920, h = 1080;
            if (const char* e = std::getenv("WAYLAND_HAND_EXTENT"))
                std::sscanf(e, "%dx%d", &w, &h);
            zwlr_virtual_pointer_v1_motion_absolute(pointer_, NowMs(), static_cast<uint32_t>(x),
                                                    static_cast<uint32_t>(y), static_cast<uint32_t>(w),
                                                    static_cast<uint32_t>(h));
            zwlr_virtual_pointer_v1_frame(pointer_);
        }
        Flush();
    }
    void Press(int button, bool down)
    {
        if (g_.fake) {
            org_kde_kwin_fake_input_button(g_.fake, static_cast<uint32_t>(button), down ? 1 : 0);
        } else {
            zwlr_virtual_pointer_v1_button(pointer_, NowMs(), static_cast<uint32_t>(button), down ? 1 : 0);
            zwlr_virtual_pointer_v1_frame(pointer_);
        }
        Flush();
    }
    void Key(int code, bool down)
    {
        if (g_.fake)
            org_kde_kwin_fake_input_keyboard_key(g_.fake, static_cast<uint32_t>(code), down ? 1 : 0);
        else
            zwp_virtual_keyboard_v1_key(keyboard_, NowMs(), static_cast<uint32_t>(code), down ? 1 : 0);
        Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A virtual keyboard needs a keymap before its first key.
    void SendKeymap()
    {
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        const size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size))
            zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                           static_cast<uint32_t>(size));
        Flush();
        if (fd >= 0)
            close(fd);
        std::free(text);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }

    wl_display* display_;
    Globals g_;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wayland_hand DIR\n");
        return 2;
    }
    // The compositor may still be making its socket.
    wl_display* display = nullptr;
    for (int tries = 0; tries < 100 && !(display = wl_display_connect(nullptr)); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!display) {
        std::fprintf(stderr, "wayland_hand: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &g);
    wl_display_roundtrip(display);
    if (!g.fake && !(g.seat && g.pointers && g.keyboards)) {
        std::fprintf(stderr, "wayland_hand: the compositor offers no virtual input protocol\n");
        return 1;
    }
    Hand hand(display, g);
    const std::string dir = argv[1];
    std::fprintf(stderr, "wayland_hand: ready\n");
    for (;;) {
        std::ifstream in(dir + "/in");  // blocks until a writer comes
        for (std::string line; std::getline(in, line);) {
            // Each line names the FIFO its answer goes to, then the words.
            const size_t space = line.find(' ');
            const std::string reply = line.substr(0, space);
            const bool ok = space != std::string::npos && hand.Run(line.substr(space + 1));
            std::ofstream(reply) << (ok ? 0 : 1) << "\n";
        }
    }
}
