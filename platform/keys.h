// The key bytes and scan codes that the screens act on, as the keyboard
// delivers them: one byte per read, an extended key as 0 and then its
// scan code. Every backend produces these.
#pragma once

#include <cstdint>

constexpr uint8_t EXTENDED_KEY = 0x00;
constexpr uint8_t BACKSPACE_KEY = 0x08;
constexpr uint8_t ENTER_KEY = 0x0D;
constexpr uint8_t ESC_KEY = 0x1B;

constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint8_t SCAN_F10 = 0x44;
constexpr uint8_t SCAN_HOME = 0x47;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_PGUP = 0x49;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_END = 0x4F;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_PGDN = 0x51;
constexpr uint8_t SCAN_INSERT = 0x52;
constexpr uint8_t SCAN_DELETE = 0x53;
constexpr uint8_t SCAN_F11 = 0x85;
constexpr uint8_t SCAN_F12 = 0x86;

// In every backend, for keyboards without Insert, terminals that keep F10
// for themselves, and browsers, which keep Ctrl-N (hence Ctrl-O as well):
// Ctrl-N and Ctrl-O stand for Insert and Ctrl-F for F10. The scan code a
// control byte stands for, or 0.
constexpr uint8_t CTRL_N = 0x0E;
constexpr uint8_t CTRL_O = 0x0F;
constexpr uint8_t CTRL_F = 0x06;
constexpr uint8_t stand_in_scan(uint8_t control) {
    return control == CTRL_N || control == CTRL_O ? SCAN_INSERT : control == CTRL_F ? SCAN_F10 : 0;
}
