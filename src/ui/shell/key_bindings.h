#pragma once
// Every key the editor answers to, in one table: the keys, what they do and where they work. The
// window's shortcuts, the modes on the edited preview and the README's key table all follow it.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace vexlora {

enum class KeyAction {
    Browse,
    Undo,
    Redo,
    Save,
    SaveAs,
    Paste,
    Copy,
    ActualPixels,
    Fit,
    ZoomIn,
    ZoomOut,
    CycleBackdrop,
    ToggleHistogram,
    ShowOriginal,
    ApplyMode,
    CancelMode,
    NudgeFrame,
    BrushSmaller,
    BrushLarger,
    UndoStroke,
};

// Where the keys work: anywhere in the window, or only while a mode is on the edited preview.
enum class KeyScope { Window, AnyMode, Frame, TouchUp };

// How a pressed key is compared with the binding's keys.
enum class KeyMatch {
    Exact,
    // Shift with the keys does the same, further (the frame's nudge).
    ShiftGoesFurther,
    // A character matched whatever modifiers the keyboard layout needs to type it (AltGr for
    // [ ] and \ on many layouts).
    KeyAlone,
};

struct KeyBinding {
    KeyAction action;
    KeyScope scope;
    QList<QKeySequence> keys;
    QString description;
    KeyMatch match = KeyMatch::Exact;
    // The keys act while held down (and end when released).
    bool held = false;
};

const std::vector<KeyBinding>& key_bindings();
const KeyBinding& key_binding(KeyAction action);
const QList<QKeySequence>& keys_of(KeyAction action);
// Whether the pressed key is one of the action's keys.
bool key_matches(KeyAction action, const QKeyEvent& event);

// A shortcut of `window` for each of the action's keys, running `run`.
void add_key_shortcuts(QWidget* window, KeyAction action, const std::function<void()>& run);

// "Ctrl+Y, Ctrl+Shift+Z", "\ (held)": the keys as the README shows them.
QString keys_text(const KeyBinding& binding);
// "in Touch Up": nothing for the window's own keys.
QString scope_text(KeyScope scope);
// The table as the README's rows: "| keys | action |", in the table's order.
QStringList key_table_rows();

}  // namespace vexlora
