#pragma once
// Values the callers of the widget library pass as plain numbers: window flags, aspect-ratio
// flags, close actions, line-edit styles and top-tip types.

namespace KivoUtils {

// Window flags (KivoWindow::Flags), combined bitwise. Callers pass 1, 2, 0x25 and 62.
enum WindowFlag {
    WindowTitleBar = 0x01,    // a title bar with a title and a close button
    WindowTool = 0x02,        // a tool window: no task-bar entry
    WindowShadow = 0x04,      // a shadow margin around the window
    WindowResizable = 0x08,   // border resize
    WindowMinMax = 0x10,      // minimise and maximise buttons in the title bar
    WindowDragable = 0x20     // drag by the whole window
};

// Aspect-ratio flags (KivoWindow::AspectRatioFlag). Callers pass 1, 2, 5 and 6.
enum AspectRatioFlag {
    AspectRatioNone = 0,
    AspectRatioByWidth = 0x1,     // the width decides, the height follows
    AspectRatioByHeight = 0x2,    // the height decides, the width follows
    AspectRatioContentOnly = 0x4  // the ratio holds for the area below the title bar
};

// Close actions of a window's title bar.
enum CloseAction {
    CloseActionClose = 1,
    CloseActionHide = 2
};

// Resize borders (KivoWindow::enableBorderResize).
enum ResizeBorder {
    BorderLeft = 0x1,
    BorderTop = 0x2,
    BorderRight = 0x4,
    BorderBottom = 0x8,
    BorderAll = 0xF
};

// Line-edit styles (KivoLineEdit): bits of the child buttons.
enum LineEditStyle {
    LineEditNormal = 1,        // the normal (clear) button "btn_normal"
    LineEditCodeButton = 4,    // the normal button is a text button (verification code)
    LineEditExtra1 = 8,        // "btn_extra_1"
    LineEditExtra2 = 16        // "btn_extra_2"
};

// Top-tip types.
enum TopTipType {
    TopTipNormal = 0,
    TopTipInfo = 1,
    TopTipSuccess = 2,
    TopTipError = 3
};

} // namespace KivoUtils
