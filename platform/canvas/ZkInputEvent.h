// A mouse or key event as the canvas window forwards it to its delegate.
#pragma once

/// Kinds of `ZkInputEvent`.
enum class ZkInputType { MousePress, MouseMove, MouseRelease, MouseDoubleClick, KeyPress, KeyRelease };

/// Modifier bits of `ZkInputEvent::modifiers`.
enum ZkModifier : int { ZMOD_SHIFT = 1, ZMOD_CONTROL = 2, ZMOD_ALT = 4 };

/// Mouse buttons of `ZkInputEvent::button`.
enum ZkButton : int { ZBTN_NONE = 0, ZBTN_LEFT = 1, ZBTN_RIGHT = 2, ZBTN_MIDDLE = 4 };

/// Keys the canvas itself reacts to; others pass through as their Qt key code.
enum ZkKey : int { ZKEY_DELETE = 0x01000007, ZKEY_ENTER = 0x01000005, ZKEY_RETURN = 0x01000004 };

/// One input event in window coordinates (pixels from the window's top-left).
struct ZkInputEvent {
    ZkInputType type = ZkInputType::MouseMove;
    int x = 0;
    int y = 0;
    int button = ZBTN_NONE;  ///< the button that changed (press, release, double click)
    int buttons = 0;         ///< buttons held
    int modifiers = 0;
    int key = 0;
};
