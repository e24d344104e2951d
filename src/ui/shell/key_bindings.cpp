/*
 * Builds one table of key bindings on first use and answers every question about keys from it:
 * lookup by action, whether a key event matches, window shortcuts and the README's rows. Each
 * lookup walks the table for the first binding with that action, so a key sequence shared by two
 * actions, as Ctrl+Z for Undo and UndoStroke, is kept apart by action and scope rather than by the
 * sequence. The table is never changed after it is built, so references into it stay valid for the
 * program's life.
 */
#include "ui/shell/key_bindings.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

namespace vexlora {
namespace {

// Qt::CTRL is the Command key on macOS, so "Ctrl" bindings follow the platform's usual shortcut
// modifier.
QKeySequence ctrl(Qt::Key key) {
    return QKeySequence(Qt::CTRL | key);
}

// The order here is the order of the README's key table; an action listed twice would leave its
// second entry unreachable, since key_binding returns the first.
std::vector<KeyBinding> make_bindings() {
    using A = KeyAction;
    using S = KeyScope;
    return {
        {A::Browse, S::Window, {ctrl(Qt::Key_O)}, QStringLiteral("\"Browse Image\"")},
        {A::Undo, S::Window, {ctrl(Qt::Key_Z)}, QStringLiteral("\"Undo Last Change\"")},
        {A::Redo,
         S::Window,
         {ctrl(Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
         QStringLiteral(
             "redo what the undo took back, step by step (any other change ends what can be "
             "redone)")},
        {A::Save,
         S::Window,
         {ctrl(Qt::Key_S)},
         QStringLiteral("\"Save Edited Image\" (the next numbered copy beside the source)")},
        {A::SaveAs,
         S::Window,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
         QStringLiteral("Save As: the format by the chosen name's extension, never over the source "
                        "picture; a failed save or export offers it too")},
        {A::Paste,
         S::Window,
         {ctrl(Qt::Key_V)},
         QStringLiteral(
             "paste a picture (an image, or a copied picture file) as a new document, as a "
             "load; pasting text does nothing")},
        {A::Copy,
         S::Window,
         {ctrl(Qt::Key_C)},
         QStringLiteral("copy the edited picture, as an image and as PNG data, so its transparency "
                        "survives")},
        {A::ActualPixels,
         S::Window,
         {ctrl(Qt::Key_1)},
         QStringLiteral("both previews at 100 % (one picture pixel per screen pixel)")},
        {A::Fit, S::Window, {ctrl(Qt::Key_0)}, QStringLiteral("both previews back to fit")},
        {A::ZoomIn,
         S::Window,
         {ctrl(Qt::Key_Equal), ctrl(Qt::Key_Plus)},
         QStringLiteral(
             "zoom both previews in (the mouse wheel zooms about the cursor; a drag pans, a "
             "double-click toggles fit and 100 %)")},
        {A::ZoomOut, S::Window, {ctrl(Qt::Key_Minus)}, QStringLiteral("zoom both previews out")},
        {A::CycleBackdrop,
         S::Window,
         {QKeySequence(Qt::Key_B)},
         QStringLiteral(
             "the backdrop behind transparent areas: the box colour, a checkerboard, white, "
             "black")},
        {A::ToggleHistogram,
         S::Window,
         {QKeySequence(Qt::Key_H)},
         QStringLiteral("show or hide the edited picture's histogram (red, green, blue, luma)")},
        {A::ShowOriginal,
         S::Window,
         {QKeySequence(Qt::Key_Backslash)},
         QStringLiteral(
             "the original in the edited box, in the same region, until released (or hold "
             "\"Original\")"),
         KeyMatch::KeyAlone,
         true},
        {A::ApplyMode,
         S::AnyMode,
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
         QStringLiteral("apply it")},
        {A::CancelMode,
         S::AnyMode,
         {QKeySequence(Qt::Key_Escape)},
         QStringLiteral("leave it, the picture as it was")},
        {A::NudgeFrame,
         S::Frame,
         {QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Up),
          QKeySequence(Qt::Key_Down)},
         QStringLiteral("move the box by a pixel, by 10 with Shift"),
         KeyMatch::ShiftGoesFurther},
        {A::BrushSmaller,
         S::TouchUp,
         {QKeySequence(Qt::Key_BracketLeft)},
         QStringLiteral("a smaller brush (or Ctrl+wheel)"),
         KeyMatch::KeyAlone},
        {A::BrushLarger,
         S::TouchUp,
         {QKeySequence(Qt::Key_BracketRight)},
         QStringLiteral("a larger brush (or Ctrl+wheel)"),
         KeyMatch::KeyAlone},
        {A::UndoStroke, S::TouchUp, {ctrl(Qt::Key_Z)}, QStringLiteral("take the last stroke back")},
    };
}

// The name a keyboard shows: Qt calls the main Enter key "Return".
QString key_name(const QKeySequence& keys) {
    // PortableText gives the same names on every platform, e.g. "Ctrl+Shift+Z" rather than the
    // macOS symbols.
    const QString name = keys.toString(QKeySequence::PortableText);
    // Key_Return and Key_Enter both come out as "Enter" here, which keys_text then shows once.
    return name == QLatin1String("Return") ? QStringLiteral("Enter") : name;
}

}  // namespace

const std::vector<KeyBinding>& key_bindings() {
    // A function-local static is built on the first call, and C++ makes that first build happen
    // once even if two threads call it together.
    static const std::vector<KeyBinding> bindings = make_bindings();
    return bindings;
}

const KeyBinding& key_binding(KeyAction action) {
    const std::vector<KeyBinding>& bindings = key_bindings();
    const auto found = std::find_if(bindings.begin(), bindings.end(),
                                    [action](const KeyBinding& b) { return b.action == action; });
    // Every KeyAction is expected to have an entry; an action left out of make_bindings fails here
    // on first use.
    if (found == bindings.end()) {
        throw std::logic_error("a key action without keys");
    }
    return *found;
}

const QList<QKeySequence>& keys_of(KeyAction action) {
    return key_binding(action).keys;
}

bool key_matches(KeyAction action, const QKeyEvent& event) {
    const KeyBinding& binding = key_binding(action);
    // The keypad flag is dropped so the keypad's Enter, sent as Key_Enter with KeypadModifier,
    // matches the bare Key_Enter of ApplyMode.
    Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (binding.match == KeyMatch::ShiftGoesFurther) {
        // Shift+Left then compares as Left, so one binding covers both the 1-pixel and the
        // 10-pixel nudge; the caller reads Shift from the event itself.
        modifiers &= ~Qt::ShiftModifier;
    } else if (binding.match == KeyMatch::KeyAlone) {
        // All modifiers go, so an AltGr+8 that types "[" on some layouts compares as the bare
        // bracket key.
        modifiers = Qt::NoModifier;
    }
    // E.g. Ctrl and Shift held with Z gives Ctrl+Shift+Z, which an Exact match finds among Redo's
    // keys but not Undo's.
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(event.key())));
    return binding.keys.contains(pressed);
}

void add_key_shortcuts(QWidget* window, KeyAction action, const std::function<void()>& run) {
    for (const QKeySequence& keys : keys_of(action)) {
        // One shortcut per sequence, parented to the window so it lives as long as the window does
        // and fires while the window is active.
        auto* shortcut = new QShortcut(keys, window);
        // The window is the connection's context, so the call ends when the window is destroyed.
        QObject::connect(shortcut, &QShortcut::activated, window, run);
    }
}

QString keys_text(const KeyBinding& binding) {
    QStringList names;
    for (const QKeySequence& keys : binding.keys) {
        const QString name = key_name(keys);
        // Names are compared, not sequences: Return and Enter are different keys but both read
        // "Enter", so ApplyMode shows "Enter" once.
        if (!names.contains(name)) {
            names << name;
        }
    }
    return names.join(QStringLiteral(", ")) +
           (binding.held ? QStringLiteral(" (held)") : QString());
}

QString scope_text(KeyScope scope) {
    switch (scope) {
        // The window's own keys work everywhere, so they get no scope text and fall through to the
        // empty string below.
        case KeyScope::Window:
            break;
        case KeyScope::AnyMode:
            return QStringLiteral(
                "in a mode on the edited preview (crop frame, Select Subject, "
                "Touch Up, straighten)");
        case KeyScope::Frame:
            return QStringLiteral("with the crop frame or the Select Subject box");
        case KeyScope::TouchUp:
            return QStringLiteral("in Touch Up");
    }
    return QString();
}

QStringList key_table_rows() {
    QStringList rows;
    for (const KeyBinding& binding : key_bindings()) {
        const QString where = scope_text(binding.scope);
        // E.g. BrushSmaller becomes "in Touch Up: a smaller brush (or Ctrl+wheel)"; window-wide
        // keys keep their description alone.
        const QString action = where.isEmpty() ? binding.description
                                               : where + QStringLiteral(": ") + binding.description;
        // E.g. "| Ctrl+O | "Browse Image" |".
        rows << QStringLiteral("| %1 | %2 |").arg(keys_text(binding), action);
    }
    return rows;
}

}  // namespace vexlora
