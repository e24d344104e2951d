// The key table against what answers to the keys: the window's shortcuts are the table's, and
// the README's key table lists the table's rows (in any order).
#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSet>
#include <QShortcut>

#include "support/window_fixture.h"
#include "ui/shell/key_bindings.h"

namespace vexlora {
namespace {

// The rows of the README's "## Keys" table, header and rule left out, cells trimmed.
QStringList readme_key_rows() {
    // The README is located relative to the test data directory baked in at build time. A missing
    // file gives an empty list, which the test below reports.
    QFile readme(QStringLiteral(VEXLORA_TEST_DATA_DIR "/../../README.md"));
    if (!readme.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Lines are split on LF only, so a CR left by CRLF endings stays at the end of each line until
    // `trimmed()` removes it.
    const QStringList lines = QString::fromUtf8(readme.readAll()).split(u'\n');
    QStringList rows;
    bool in_keys = false;
    for (const QString& line : lines) {
        // Every level-two heading switches the state, so only the lines between "## Keys" and the
        // next such heading are read.
        if (line.startsWith(QLatin1String("## "))) {
            in_keys = line.trimmed() == QLatin1String("## Keys");
            continue;
        }
        // Only lines that start with a pipe are table rows; prose and blank lines in the section
        // are skipped.
        if (!in_keys || !line.startsWith(u'|')) {
            continue;
        }
        // Splitting "| a | b |" on the pipe gives empty pieces before the first and after the last
        // pipe, and these are dropped here.
        QStringList cells = line.trimmed().split(u'|');
        cells.removeFirst();
        cells.removeLast();
        for (QString& cell : cells) {
            cell = cell.trimmed();
        }
        // This skips the header row, whose first cell is "keys", and the rule row, whose first
        // cell is dashes with optional colons for alignment, such as ":---:".
        if (cells.value(0) == QLatin1String("keys") ||
            QRegularExpression(QStringLiteral("^:?-+:?$")).match(cells.value(0)).hasMatch()) {
            continue;
        }
        // Rebuilding with single spaces around each pipe removes README padding, so a row can be
        // compared as text with `key_table_rows()`.
        rows << QStringLiteral("| %1 |").arg(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

// Containment is checked both ways, so order does not matter, but every row must match exactly on
// each side.
TEST(KeyBindings, TheReadmeListsTheTableRows) {
    const QStringList readme = readme_key_rows();
    ASSERT_FALSE(readme.isEmpty()) << "README.md has no \"## Keys\" table";
    const QStringList table = key_table_rows();
    for (const QString& row : table) {
        EXPECT_TRUE(readme.contains(row)) << "missing from README.md: " << row.toStdString();
    }
    for (const QString& row : readme) {
        EXPECT_TRUE(table.contains(row)) << "not in the key table: " << row.toStdString();
    }
}

TEST(KeyBindings, TheWindowsShortcutsAreTheTablesWindowKeys) {
    test::WindowFixture f;
    // A multimap with a dummy value keeps duplicate key texts. `keys()` returns them sorted with
    // repeats, so comparing the two lists compares counts as well as names.
    QMultiMap<QString, int> bound;
    for (const QShortcut* shortcut : f.window->findChildren<QShortcut*>()) {
        bound.insert(shortcut->key().toString(QKeySequence::PortableText), 0);
    }
    QMultiMap<QString, int> listed;
    for (const KeyBinding& binding : key_bindings()) {
        // Held keys and keys scoped to modes are left out because only window-scope, non-held
        // bindings become window `QShortcut`s.
        if (binding.scope == KeyScope::Window && !binding.held) {
            for (const QKeySequence& keys : binding.keys) {
                listed.insert(keys.toString(QKeySequence::PortableText), 0);
            }
        }
    }
    EXPECT_EQ(QStringList(bound.keys()), QStringList(listed.keys()));
}

// No key does two things in one place; a mode's keys may stand in for the window's.
TEST(KeyBindings, EachKeyHasOneMeaningWhereItWorks) {
    QSet<QString> seen;
    for (const KeyBinding& binding : key_bindings()) {
        for (const QKeySequence& keys : binding.keys) {
            // The place is the scope's number plus the key text, so the same key may appear again
            // only under another scope.
            const QString where = QString::number(int(binding.scope)) + u' ' + keys.toString();
            EXPECT_FALSE(seen.contains(where)) << where.toStdString();
            seen.insert(where);
        }
        EXPECT_FALSE(binding.description.isEmpty());
    }
}

// Among the cases, Shift still nudges while Ctrl does not, and Ctrl+Shift+Z counts as Redo but not
// as UndoStroke, so modifiers must match exactly except where a binding allows extras.
TEST(KeyBindings, PressedKeysMatchTheirActions) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        KeyAction action;
        bool matches;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, KeyAction::ApplyMode, true},
        {Qt::Key_Enter, Qt::KeypadModifier, KeyAction::ApplyMode, true},
        {Qt::Key_Escape, Qt::NoModifier, KeyAction::CancelMode, true},
        {Qt::Key_Escape, Qt::NoModifier, KeyAction::ApplyMode, false},
        {Qt::Key_Left, Qt::NoModifier, KeyAction::NudgeFrame, true},
        {Qt::Key_Left, Qt::ShiftModifier, KeyAction::NudgeFrame, true},
        {Qt::Key_Left, Qt::ControlModifier, KeyAction::NudgeFrame, false},
        {Qt::Key_Z, Qt::ControlModifier, KeyAction::UndoStroke, true},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, KeyAction::UndoStroke, false},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, KeyAction::Redo, true},
        {Qt::Key_Backslash, Qt::NoModifier, KeyAction::ShowOriginal, true},
        // Typed with AltGr on many layouts.
        {Qt::Key_Backslash, Qt::GroupSwitchModifier, KeyAction::ShowOriginal, true},
        {Qt::Key_BracketLeft, Qt::ControlModifier | Qt::AltModifier, KeyAction::BrushSmaller, true},
        {Qt::Key_B, Qt::ShiftModifier, KeyAction::CycleBackdrop, false},
    };
    for (const Case& c : cases) {
        // The event carries no text, so a match can rest only on the key code and the modifiers.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(key_matches(c.action, event), c.matches)
            << QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
    }
}

TEST(KeyBindings, RowsReadAsTheReadmeShowsThem) {
    // The keys of a row are joined with ", " in table order, and a held binding gets the " (held)"
    // suffix.
    EXPECT_EQ(keys_text(key_binding(KeyAction::Redo)), QStringLiteral("Ctrl+Y, Ctrl+Shift+Z"));
    EXPECT_EQ(keys_text(key_binding(KeyAction::ApplyMode)), QStringLiteral("Enter"));
    EXPECT_EQ(keys_text(key_binding(KeyAction::ShowOriginal)), QStringLiteral("\\ (held)"));
    EXPECT_TRUE(key_table_rows().contains(QStringLiteral("| Ctrl+O | \"Browse Image\" |")));
}

}  // namespace
}  // namespace vexlora
