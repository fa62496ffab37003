// Resource shapes: dialog templates, menus, accelerators and version
// information as plain constant data. The tables themselves live in
// resources/ and are looked up there by numeric id; the window classes of
// platform/ui build windows from them. They sit here, below Qt, so that the
// resource tables and what reads their ids stay plain data.
#pragma once

#include "platform/win/keycodes.h"

#include <cstdint>
#include <span>

// Command ids of the standard dialog buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

namespace ui {

// Window and control style bits. The values are those the resource tables
// are written with; only the bits the tables and the window classes use are
// named.
enum : uint32_t {
    WS_VISIBLE = 0x10000000u,
    WS_DISABLED = 0x08000000u,
    WS_GROUP = 0x00020000u,
    WS_TABSTOP = 0x00010000u,
    WS_VSCROLL = 0x00200000u,

    BS_PUSHBUTTON = 0x0u,
    BS_DEFPUSHBUTTON = 0x1u,
    BS_AUTOCHECKBOX = 0x3u,
    BS_AUTORADIOBUTTON = 0x9u,
    BS_GROUPBOX = 0x7u,
    BS_TYPEMASK = 0xFu,

    SS_LEFT = 0x0u,
    SS_CENTER = 0x1u,
    SS_RIGHT = 0x2u,
    SS_ALIGNMASK = 0x3u,

    ES_PASSWORD = 0x20u,
    ES_READONLY = 0x800u,

    CBS_DROPDOWN = 0x2u,
    CBS_DROPDOWNLIST = 0x3u,
    CBS_TYPEMASK = 0x3u,

    SBS_VERT = 0x1u,
    TBS_VERT = 0x2u,
};

// Control class names of dialog templates. Any other name is a custom
// control, which the dialog's owner binds by id before the dialog is made.
inline constexpr const char* kClassStatic = "STATIC";
inline constexpr const char* kClassButton = "BUTTON";
inline constexpr const char* kClassEdit = "EDIT";
inline constexpr const char* kClassListBox = "LISTBOX";
inline constexpr const char* kClassComboBox = "COMBOBOX";
inline constexpr const char* kClassScrollBar = "SCROLLBAR";
inline constexpr const char* kClassSlider = "SLIDER";

// One control of a dialog template; the rectangle is in dialog units.
struct DialogItem {
    int32_t id;
    const char* className;
    const char* text;
    uint32_t style;
    int16_t x, y, cx, cy;
};

// A dialog template: caption, rectangle in dialog units, controls in
// creation (and tab) order.
struct DialogTemplate {
    int32_t id;
    const char* caption;
    uint32_t style;
    int16_t x, y, cx, cy;
    std::span<const DialogItem> items;
};

// A menu item: a command (id > 0), a separator (id 0, no text) or a popup
// (items not empty; id unused).
struct MenuItemTemplate {
    const char* text;
    int32_t id;
    std::span<const MenuItemTemplate> items = {};
};

struct MenuTemplate {
    int32_t id;
    std::span<const MenuItemTemplate> popups;
};

// Accelerator: a virtual-key code (platform/win/keycodes.h) with
// modifiers, giving a command id. Letters and digits are their upper-case
// ASCII codes; other keys are named.
enum : uint8_t { ACC_SHIFT = 1, ACC_CTRL = 2, ACC_ALT = 4 };
struct Accelerator {
    int32_t key;
    uint8_t modifiers;
    int32_t id;
};

struct AcceleratorTable {
    int32_t id;
    std::span<const Accelerator> keys;
};

// Version information of a program: the numeric versions and the string
// values by name ("ProductName", "ProductVersion", ...).
struct VersionString {
    const char* name;
    const char* value;
};

struct VersionInfo {
    uint16_t fileVersion[4];
    uint16_t productVersion[4];
    uint16_t language, codePage;
    std::span<const VersionString> strings;
};

} // namespace ui
