// SPDX-License-Identifier: MIT
// Pointer and focus events from the X server; see PointerEvents.h.
#include "window/PointerEvents.h"

#include "window/XConnection.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A 16.16 fixed-point coordinate to the device pixel it lies in.
int Pixel(xcb_input_fp1616_t v)
{
    return static_cast<int>(v >> 16);  // arithmetic shift: floors negative positions too
}

double Value(const xcb_input_fp3232_t& v)
{
    return v.integral + v.frac / 4294967296.0;
}

// Axes 0 and 1 of an XInput valuator list: a mask of set bits, and one
// value per set bit, in bit order.
TAxes AxesOf(const uint32_t* mask, int maskWords, const xcb_input_fp3232_t* values)
{
    TAxes axes{};
    int index = 0;
    for (int bit = 0; bit < maskWords * 32; ++bit) {
        if (!(mask[bit / 32] & (1u << (bit % 32))))
            continue;
        if (bit < 2) {
            axes.Has[bit] = true;
            axes.Value[bit] = Value(values[index]);
        }
        ++index;
    }
    return axes;
}

// Raw motion goes to the root window, for every client that asks, whatever
// window the pointer is over. Added to what Qt may have asked there.
void SelectRawMotion(xcb_connection_t* c)
{
    const xcb_window_t root = RootWindowOf(c);
    uint32_t bits = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    if (xcb_input_xi_get_selected_events_reply_t* r =
            xcb_input_xi_get_selected_events_reply(c, xcb_input_xi_get_selected_events(c, root), nullptr)) {
        for (auto it = xcb_input_xi_get_selected_events_masks_iterator(r); it.rem; xcb_input_event_mask_next(&it))
            if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && it.data->mask_len > 0)
                bits |= xcb_input_event_mask_mask(it.data)[0];
        std::free(r);
    }
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
    xcb_input_xi_select_events(c, root, 1, &mask.head);
    xcb_flush(c);
}

}  // namespace

TPointerEvents::TPointerEvents(Hooks hooks) : hooks_(std::move(hooks))
{
    xcb_connection_t* c = QtXConnection();
    if (!c)
        return;
    if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id); ext && ext->present)
        inputOpcode_ = ext->major_opcode;
    else
        return;
    // Qt also asks for the physical devices' own events, whose root position
    // is the device's, not the pointer's (measured on X.Org: an XTest
    // device's events still named where it last put the pointer after a
    // warp). Only the master pointers' events say where the pointer is.
    xcb_input_xi_query_device_reply_t* r =
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL_MASTER), nullptr);
    if (!r)
        return;
    for (auto it = xcb_input_xi_query_device_infos_iterator(r); it.rem; xcb_input_xi_device_info_next(&it))
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER)
            masterPointers_.push_back(it.data->deviceid);
    std::free(r);
    SelectRawMotion(c);
}

bool TPointerEvents::FromMasterPointer(uint16_t device) const
{
    return std::find(masterPointers_.begin(), masterPointers_.end(), device) != masterPointers_.end();
}

bool TPointerEvents::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = e->response_type & 0x7f;
    if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
        const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
        // Focus moving between the form and a window inside it, or reported
        // for where the pointer is, is no change of holder. A keyboard grab
        // (the open menu's) takes the focus until it ends.
        if (f->event != hooks_.TopWindow() || f->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
            f->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        NoteFocus(type == XCB_FOCUS_IN);
        hooks_.Focus(type == XCB_FOCUS_IN);
        return false;
    }
    if (type != XCB_GE_GENERIC || inputOpcode_ == 0)
        return false;
    NoteOwnWindow(hooks_.OwnWindowOpen());
    const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
    if (ge->extension != inputOpcode_)
        return false;
    TPointerEvent pe{};
    switch (ge->event_type) {
    case XCB_INPUT_RAW_MOTION: {
        const auto* raw = reinterpret_cast<const xcb_input_raw_motion_event_t*>(e);
        if (!FromMasterPointer(raw->deviceid))
            return false;
        const uint32_t* mask = xcb_input_raw_button_press_valuator_mask(raw);
        if (const TTravelOut client =
                NoteRawMotion({raw->sourceid, raw->full_sequence, raw->time,
                               AxesOf(mask, raw->valuators_len, xcb_input_raw_button_press_axisvalues_raw(raw)),
                               AxesOf(mask, raw->valuators_len, xcb_input_raw_button_press_axisvalues(raw))}))
            hooks_.Travel(*client);
        return false;
    }
    case XCB_INPUT_MOTION: {
        const auto* m = reinterpret_cast<const xcb_input_motion_event_t*>(e);
        if (!FromMasterPointer(m->deviceid))
            return false;
        pe = {TPointerEventKind::Motion,
              m->full_sequence,
              {Pixel(m->root_x), Pixel(m->root_y)},
              hooks_.OwnsWindow(m->event),
              m->sourceid,
              m->time,
              AxesOf(xcb_input_button_press_valuator_mask(m), m->valuators_len, xcb_input_button_press_axisvalues(m))};
        break;
    }
    case XCB_INPUT_ENTER:
    case XCB_INPUT_LEAVE: {
        const auto* c = reinterpret_cast<const xcb_input_enter_event_t*>(e);
        if (!FromMasterPointer(c->deviceid))
            return false;
        pe = {ge->event_type == XCB_INPUT_ENTER ? TPointerEventKind::Enter : TPointerEventKind::Leave,
              c->full_sequence,
              {Pixel(c->root_x), Pixel(c->root_y)},
              hooks_.OwnsWindow(c->event),
              c->sourceid,
              c->time,
              {}};
        break;
    }
    default:
        return false;
    }
    if (const TTravelOut client = NotePointerEvent(pe))
        hooks_.Travel(*client);
    return false;  // Qt still sees every event (the menu, the buttons)
}

void TPointerEvents::SettlePeriod()
{
    if (const TTravelOut client = SettleRawMotion())
        hooks_.Travel(*client);
}

uint32_t WarpPointer(TPoint screen)
{
    xcb_connection_t* c = QtXConnection();
    if (!c)
        return 0;
    const xcb_void_cookie_t cookie = xcb_warp_pointer(c, XCB_NONE, RootWindowOf(c), 0, 0, 0, 0,
                                                      static_cast<int16_t>(screen.X), static_cast<int16_t>(screen.Y));
    xcb_flush(c);
    return cookie.sequence;
}
