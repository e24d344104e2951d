// The edit session without a window: what each change does to the document and which signals
// announce it.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <new>
#include <stdexcept>

#include "core/cancellation.h"
#include "document/edit_session.h"
#include "imaging/working_image.h"
#include "support/fixtures.h"
#include "support/inline_runner.h"
#include "support/scoped_state.h"

namespace vexlora {

// Found by gtest through the argument's namespace.
inline void PrintTo(const ButtonStates& s, std::ostream* out) {
    *out << "{save " << s.save << ", undo " << s.undo << ", clear " << s.clear << ", reset "
         << s.reset << "}";
}

namespace {

QImage level(int value, int size = 4) {
    return test::solid(size, size, QColor(value, value, value));
}

// The slider picture as a level anyone can check: brightness 0.6 gives level 60.
class FakeToneRendering : public ToneRendering {
  public:
    int renders = 0;
    int releases = 0;
    bool fails = false;

    QImage render(const QImage& original, const ToneSettings& settings) override {
        ++renders;
        if (fails) {
            throw std::bad_alloc();
        }
        const int value = static_cast<int>(std::lround(settings.filter_brightness * 100));
        return test::solid(original.width(), original.height(), QColor(value, value, value));
    }
    void release() override {
        ++releases;
        kept.clear();
    }
    std::vector<QImage> held() const override { return kept; }
    std::vector<QImage> kept;  // what the renderer holds between steps, as the real one does
};

struct Harness {
    test::InlineRunner runner;
    FakeToneRendering* renderer = new FakeToneRendering;  // owned by the session
    EditSession session{runner, std::unique_ptr<ToneRendering>(renderer)};

    void load(int value = 10, int size = 4) { session.load("/photos/a.png", level(value, size)); }
    std::optional<QString> paint(int value) {
        return session.apply(
            "Painting", [value](const Picture& in) { return level(value, in.pixels().width()); });
    }
    void slide(double brightness) {
        session.set_tone_setting(&ToneSettings::filter_brightness, brightness);
        session.apply_tone();
    }
    std::optional<QString> fail_edit() {
        return session.apply(
            "Painting", [](const Picture&) -> QImage { throw std::runtime_error("no paint"); });
    }
    // A cancellable edit; `cancel` plays the user pressing "Cancel" while it runs.
    std::optional<QString> cut(int value, bool cancel) {
        runner.cancel_before_return = cancel;
        try {
            return session.apply_cancellable("Cutting", [value](const Picture& in, Cancellation&) {
                return level(value, in.pixels().width());
            });
        } catch (const Cancelled&) {
            return QStringLiteral("cancelled");
        }
    }
    int edited_level() const {
        const QImage& edited = session.document().edited_image();
        return edited.isNull() ? -1 : edited.pixelColor(0, 0).red();
    }
};

struct Signals {
    int original, edited, buttons;
    bool operator==(const Signals& o) const {
        return original == o.original && edited == o.edited && buttons == o.buttons;
    }
};

void PrintTo(const Signals& s, std::ostream* out) {
    *out << "{original " << s.original << ", edited " << s.edited << ", buttons " << s.buttons
         << "}";
}

constexpr ButtonStates NONE{false, false, false, false};
constexpr ButtonStates LOADED{false, false, true, true};
constexpr ButtonStates EDITED{true, true, true, true};
constexpr ButtonStates SAVED{false, true, true, true};

TEST(EditSession, UndoDirtyAndButtonRules) {
    using Steps = std::function<void(Harness&)>;
    struct Row {
        const char* name;
        Steps before;  // brings the session to the row's starting point; not observed
        Steps action;  // observed: the document afterwards and the signals it emitted
        ButtonStates buttons;
        std::size_t history;
        bool dirty;
        int edited_level;  // -1: no picture
        Signals emitted;
        const char* budget_mb = nullptr;  // VEXLORA_UNDO_BUDGET_MB while the row runs
        std::size_t redo = 0;             // pictures that can still be redone
    };
    const auto none = [](Harness&) {};
    const auto loaded = [](Harness& h) { h.load(); };
    // Two edits, both undone: two pictures to redo.
    const auto undone_twice = [](Harness& h) {
        h.load();
        h.paint(20), h.paint(30);
        h.session.undo_last_change(), h.session.undo_last_change();
    };
    // One edit undone: the action runs first, then a redo shows what is left of it.
    const auto undone_once = [](Harness& h) {
        h.load();
        h.paint(20);
        h.session.undo_last_change();
    };
    const auto redo = [](Harness& h) { h.session.redo_last_change(); };
    const std::vector<Row> rows = {
        {"load", none, loaded, LOADED, 0, false, 10, {1, 1, 1}},
        {"load over edits",
         [](Harness& h) { h.load(), h.paint(20); },
         [](Harness& h) { h.load(50); },
         LOADED,
         0,
         false,
         50,
         {1, 1, 1}},
        {"edit",
         loaded,
         [](Harness& h) { h.paint(20); },
         EDITED,
         1,
         true,
         20,
         {0, 1, 1}},  // undo and save enabled together, once the result is in
        {"slider run shares one snapshot",
         loaded,
         [](Harness& h) {
             h.slide(0.5);
             h.slide(0.6);
         },
         EDITED,
         1,
         true,
         60,
         {0, 2, 1}},
        {"an edit ends the slider run",
         [](Harness& h) {
             h.load();
             h.slide(0.5);
         },
         [](Harness& h) {
             h.paint(20);
             h.slide(0.6);
         },
         EDITED,
         3,
         true,
         60,
         {0, 2, 0}},
        {"undo ends the slider run",
         [](Harness& h) {
             h.load();
             h.slide(0.5);
             h.session.undo_last_change();
         },
         [](Harness& h) { h.slide(0.6); },
         EDITED,
         1,
         true,
         60,
         {0, 1, 1}},
        {"undo to empty history is clean",
         [](Harness& h) {
             h.load();
             h.paint(20);
         },
         [](Harness& h) { h.session.undo_last_change(); },
         LOADED,
         0,
         false,
         10,
         {0, 1, 1},
         nullptr,
         1},
        {"undo after save keeps snapshots and is dirty",
         [](Harness& h) {
             h.load();
             h.paint(20), h.paint(30), h.paint(40);
             h.session.mark_saved();
         },
         [](Harness& h) { h.session.undo_last_change(); },
         EDITED,
         2,
         true,
         30,
         {0, 1, 1},
         nullptr,
         1},
        {"undo with nothing to undo",
         loaded,
         [](Harness& h) { h.session.undo_last_change(); },
         LOADED,
         0,
         false,
         10,
         {0, 0, 0}},
        {"save",
         [](Harness& h) {
             h.load();
             h.paint(20);
         },
         [](Harness& h) { h.session.mark_saved(); },
         SAVED,
         1,
         false,
         20,
         {0, 0, 1}},
        {"reset",
         [](Harness& h) {
             h.load();
             h.paint(20);
             h.slide(0.5);
         },
         [](Harness& h) { h.session.reset_edits(); },
         LOADED,
         0,
         false,
         10,
         {0, 1, 1}},
        {"reset without a picture",
         none,
         [](Harness& h) { h.session.reset_edits(); },
         NONE,
         0,
         false,
         -1,
         {0, 0, 0}},
        {"clear",
         [](Harness& h) {
             h.load();
             h.paint(20);
         },
         [](Harness& h) { h.session.clear(); },
         NONE,
         0,
         false,
         -1,
         {1, 1, 1}},
        {"failed edit keeps its snapshot",
         loaded,
         [](Harness& h) { h.fail_edit(); },
         SAVED,
         1,
         false,
         10,
         {0, 0, 1}},
        {"failed slider step records nothing",
         loaded,
         [](Harness& h) {
             h.renderer->fails = true;
             h.slide(0.5);
         },
         LOADED,
         0,
         false,
         10,
         {0, 0, 0}},
        {"edits without a picture record nothing",
         none,
         [](Harness& h) {
             h.paint(20);
             h.slide(0.5);
         },
         NONE,
         0,
         false,
         -1,
         {0, 0, 0}},
        {"budget drops the oldest snapshots, keeps the newest",
         [](Harness& h) { h.load(10, 512); },  // one snapshot: exactly 1 MB
         [](Harness& h) { h.paint(20), h.paint(30), h.paint(40); },
         EDITED,
         1,
         true,
         40,
         {0, 3, 1},
         "1"},
        {"undo to the bottom after the budget dropped snapshots stays dirty",
         [](Harness& h) {
             h.load(10, 512);
             h.paint(20), h.paint(30), h.paint(40);
         },
         [](Harness& h) { h.session.undo_last_change(); },
         {true, false, true, true},
         0,
         true,
         30,
         {0, 1, 1},
         "1",
         1},
        {"redo takes the last undo back and is dirty",
         undone_twice,
         redo,
         EDITED,
         1,
         true,
         20,
         {0, 1, 1},
         nullptr,
         1},
        {"redo step by step",
         undone_twice,
         [](Harness& h) { h.session.redo_last_change(), h.session.redo_last_change(); },
         EDITED,
         2,
         true,
         30,
         {0, 2, 1}},
        {"undo after redo",
         [](Harness& h) {
             h.load();
             h.paint(20);
             h.session.undo_last_change();
             h.session.redo_last_change();
         },
         [](Harness& h) { h.session.undo_last_change(); },
         LOADED,
         0,
         false,
         10,
         {0, 1, 1},
         nullptr,
         1},
        {"redo of the saved picture is dirty all the same",
         [](Harness& h) {
             h.load();
             h.paint(20);
             h.session.mark_saved();
             h.session.undo_last_change();
         },
         redo,
         EDITED,
         1,
         true,
         20,
         {0, 1, 1}},
        {"redo with nothing to redo changes nothing, not even the slider run",
         [](Harness& h) {
             h.load();
             h.slide(0.5);
         },
         [](Harness& h) {
             h.session.redo_last_change();
             h.slide(0.6);
         },
         EDITED,
         1,
         true,
         60,
         {0, 1, 0}},
        {"an edit clears redo",
         undone_once,
         [](Harness& h) {
             h.paint(30);
             h.session.redo_last_change();
         },
         EDITED,
         1,
         true,
         30,
         {0, 1, 1}},
        {"a slider step clears redo",
         undone_once,
         [](Harness& h) {
             h.slide(0.5);
             h.session.redo_last_change();
         },
         EDITED,
         1,
         true,
         50,
         {0, 1, 1}},
        {"a failed edit clears redo: its snapshot is a change of the history",
         undone_once,
         [](Harness& h) {
             h.fail_edit();
             h.session.redo_last_change();
         },
         SAVED,
         1,
         false,
         10,
         {0, 0, 1}},
        {"a cancelled edit keeps redo",
         undone_once,
         [](Harness& h) { h.cut(30, true); },
         LOADED,
         0,
         false,
         10,
         {0, 0, 0},
         nullptr,
         1},
        {"a failed slider step keeps redo",
         undone_once,
         [](Harness& h) {
             h.renderer->fails = true;
             h.slide(0.5);
         },
         LOADED,
         0,
         false,
         10,
         {0, 0, 0},
         nullptr,
         1},
        {"load clears redo",
         undone_once,
         [](Harness& h) {
             h.load(50);
             h.session.redo_last_change();
         },
         LOADED,
         0,
         false,
         50,
         {1, 1, 0}},
        {"reset clears redo",
         undone_once,
         [](Harness& h) {
             h.session.reset_edits();
             h.session.redo_last_change();
         },
         LOADED,
         0,
         false,
         10,
         {0, 1, 0}},
        {"clear clears redo",
         undone_once,
         [](Harness& h) {
             h.session.clear();
             h.session.redo_last_change();
         },
         NONE,
         0,
         false,
         -1,
         {1, 1, 1}},
        {"redo ends the slider run",
         [](Harness& h) {
             h.load();
             h.slide(0.5);
             h.session.undo_last_change();
             h.session.redo_last_change();
         },
         [](Harness& h) { h.slide(0.6); },
         EDITED,
         2,
         true,
         60,
         {0, 1, 0}},
        // 1 MB per 512 × 512 snapshot, 4 MB for the grown picture: the undo that keeps it for
        // redo goes over 2 MB and drops the oldest snapshot, so the bottom stays dirty.
        {"the budget counts what can be redone",
         [](Harness& h) {
             h.load(10, 512);
             h.paint(20);
             h.session.apply("Growing", [](const Picture&) { return level(30, 1024); });
         },
         [](Harness& h) { h.session.undo_last_change(), h.session.undo_last_change(); },
         {true, false, true, true},
         0,
         true,
         20,
         {0, 1, 1},
         "2",
         1},
        {"cancellable edit records the picture it replaced",
         loaded,
         [](Harness& h) { h.cut(20, false); },
         EDITED,
         1,
         true,
         20,
         {0, 1, 1}},
        {"cancelled edit leaves no trace",
         loaded,
         [](Harness& h) { EXPECT_EQ(h.cut(20, true), std::optional<QString>("cancelled")); },
         LOADED,
         0,
         false,
         10,
         {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const test::ScopedEnvironment budget(
            "VEXLORA_UNDO_BUDGET_MB",
            row.budget_mb ? std::optional<QByteArray>(row.budget_mb) : std::nullopt);
        Harness h;
        row.before(h);
        QSignalSpy original(&h.session, &EditSession::originalChanged);
        QSignalSpy edited(&h.session, &EditSession::editedChanged);
        QSignalSpy buttons(&h.session, &EditSession::buttonStatesChanged);
        row.action(h);
        const ImageDocument& document = h.session.document();
        EXPECT_EQ(document.button_states(), row.buttons);
        EXPECT_EQ(document.history().size(), row.history);
        EXPECT_EQ(document.is_dirty(), row.dirty);
        EXPECT_EQ(h.edited_level(), row.edited_level);
        EXPECT_EQ(document.history().redo_size(), row.redo);
        EXPECT_EQ((Signals{int(original.count()), int(edited.count()), int(buttons.count())}),
                  row.emitted);
    }
}

TEST(EditSession, SnapshotsHoldThePicturesTheyReplaced) {
    Harness h;
    h.load(10);
    h.slide(0.5);
    h.slide(0.6);
    h.paint(20);
    h.slide(0.7);
    const UndoHistory& history = h.session.document().history();
    ASSERT_EQ(history.size(), 3u);
    // The run's snapshot is the picture before its first step; the edit's is the run's last.
    EXPECT_EQ(history.at(0).pixelColor(0, 0).red(), 10);
    EXPECT_EQ(history.at(1).pixelColor(0, 0).red(), 60);
    EXPECT_EQ(history.at(2).pixelColor(0, 0).red(), 20);
}

TEST(EditSession, AFailedEditReturnsItsDescriptionAndKeepsThePicture) {
    Harness h;
    h.load();
    h.paint(20);
    EXPECT_EQ(h.fail_edit(), std::optional<QString>("no paint"));
    const auto out_of_memory =
        h.session.apply("Painting", [](const Picture&) -> QImage { throw std::bad_alloc(); });
    EXPECT_EQ(out_of_memory, std::optional<QString>("Not enough memory for this picture."));
    EXPECT_EQ(h.edited_level(), 20);
    EXPECT_EQ(h.session.document().history().size(), 3u);

    Harness empty;
    EXPECT_TRUE(empty.paint(20).has_value());
    EXPECT_TRUE(empty.runner.operations.isEmpty());  // refused before any computation
}

TEST(EditSession, EditsRunOnTheRunnerAndTheSliderStepOnTheCallingThread) {
    Harness h;
    h.load();
    EXPECT_EQ(h.paint(20), std::nullopt);
    h.slide(0.5);
    EXPECT_EQ(h.session.run_reporting_failure("Saving image", [] {}), std::nullopt);
    EXPECT_EQ(h.runner.operations, (QStringList{"Painting", "Saving image"}));
    EXPECT_EQ(h.renderer->renders, 1);
    EXPECT_EQ(h.session.run_reporting_failure("Saving image",
                                              [] { throw std::runtime_error("disk full"); }),
              std::optional<QString>("disk full"));
}

TEST(EditSession, AnEditsResultBecomesAWorkingImage) {
    Harness h;
    h.load();
    h.session.apply("Painting", [](const Picture& in) {
        QImage other(in.pixels().width(), in.pixels().height(), QImage::Format_RGB32);
        other.fill(QColor(1, 2, 3));
        return other;
    });
    EXPECT_EQ(h.session.document().edited_image().format(), WORKING_FORMAT);
    EXPECT_EQ(test::pixel(h.session.document().edited_image(), 0, 0), QColor(1, 2, 3, 255));
}

TEST(EditSession, ToneSettingsChangeAloneAndResetWithTheEdits) {
    Harness h;
    h.load();
    h.session.set_tone_setting(&ToneSettings::filter_temperature, -0.3);
    h.session.set_tone_setting(&ToneSettings::filter_contrast, 1.5);
    EXPECT_EQ(h.session.document().tone(), (ToneSettings{1.0, 1.5, 1.0, 1.0, -0.3}));
    EXPECT_EQ(h.renderer->renders, 0);  // setting alone computes nothing
    h.session.reset_edits();
    EXPECT_EQ(h.session.document().tone(), ToneSettings{});
}

// The tone sliders follow this signal: every setting and reset announces it, and the edits that
// leave the settings alone (undo, a tool, "Remove Image") do not.
TEST(EditSession, ChangesOfTheToneSettingsAreAnnounced) {
    Harness h;
    h.load();
    QSignalSpy tone(&h.session, &EditSession::toneSettingsChanged);
    h.session.set_tone_setting(&ToneSettings::filter_brightness, 0.6);
    EXPECT_EQ(tone.count(), 1);
    h.paint(30);
    h.session.undo_last_change();
    EXPECT_EQ(tone.count(), 1);
    h.session.reset_edits();
    EXPECT_EQ(tone.count(), 2);
    h.session.set_tone_setting(&ToneSettings::filter_sharpness, 0.2);
    h.session.reset_tone();
    EXPECT_EQ(tone.count(), 4);
    h.session.set_tone_setting(&ToneSettings::filter_contrast, 0.4);
    h.session.clear();
    EXPECT_EQ(tone.count(), 5);
    EXPECT_DOUBLE_EQ(h.session.document().tone().filter_contrast, 0.4);
}

TEST(EditSession, RemovingOrReplacingThePictureReleasesTheSliderBuffers) {
    Harness h;
    h.load();
    h.slide(0.5);
    const int after_load = h.renderer->releases;
    h.session.clear();
    EXPECT_EQ(h.renderer->releases, after_load + 1);
    h.load();
    EXPECT_EQ(h.renderer->releases, after_load + 2);
    h.session.reset_edits();
    h.session.undo_last_change();
    EXPECT_EQ(h.renderer->releases, after_load + 2);  // only a new or no picture releases
}

// Every edit can be cancelled, not only a cut-out: the document stays exactly as it was.
TEST(EditSession, ACancelledEditLeavesNoTrace) {
    Harness h;
    h.load();
    h.paint(20);
    QSignalSpy edited(&h.session, &EditSession::editedChanged);
    h.runner.cancel_before_return = true;
    EXPECT_THROW(h.paint(30), Cancelled);
    EXPECT_EQ(h.edited_level(), 20);
    EXPECT_EQ(h.session.document().history().size(), 1u);
    EXPECT_TRUE(h.session.document().is_dirty());
    EXPECT_EQ(edited.count(), 0);
}

// One budget for everything the document holds, each shared buffer once: original, edited,
// snapshots and the renderer's kept buffers. The oldest snapshots go first; when the newest
// alone is still too much, the renderer gives its buffers back.
TEST(EditSession, OneBudgetCountsEverythingTheDocumentHolds) {
    const test::ScopedEnvironment budget("VEXLORA_UNDO_BUDGET_MB", "3");
    constexpr int MB_SIDE = 512;  // 512 × 512 × 4 bytes: one megabyte
    {
        Harness h;
        h.load(10, MB_SIDE);
        for (int value : {20, 30, 40}) {
            h.paint(value);
        }
        // original, 40, and the snapshot of 30 fill the 3 MB (10's snapshot is the original)
        ASSERT_EQ(h.session.document().history().size(), 1u);
        EXPECT_EQ(h.session.document().history().at(0).pixelColor(0, 0).red(), 30);
        EXPECT_EQ(h.renderer->releases, 1);  // at the load only
    }
    {
        Harness h;
        h.load(10, MB_SIDE);
        h.paint(20);
        h.renderer->kept = {level(1, MB_SIDE), level(2, MB_SIDE)};
        h.paint(30);  // original, 30, the snapshot of 20, two kept buffers: 5 MB
        EXPECT_EQ(h.session.document().history().size(), 1u);
        EXPECT_EQ(h.renderer->releases, 2);
        EXPECT_TRUE(h.renderer->kept.empty());
    }
}

}  // namespace
}  // namespace vexlora

namespace vexlora {
namespace {

// A turn anyone can check: the level of the picture it starts from, moved by the angle.
std::optional<QString> straighten_to(Harness& h, double degrees) {
    return h.session.apply_straighten(
        "Straightening", degrees, [degrees](const Picture& in, Cancellation&) {
            const int from = in.pixels().pixelColor(0, 0).red();
            return level(from + static_cast<int>(degrees), in.pixels().width());
        });
}

struct StraightenStep {
    const char* action;  // "turn", "undo", "redo", "paint"
    double value;        // the angle, or the level painted
    int level;           // the edited picture's level after the step
    double degrees;      // the angle the document then shows
    bool pending;        // whether an angle is still a setting over the picture before
};

// While straightening is the last kind of edit each angle turns the picture before
// straightening, never the last result; undo and redo bring the angle back with the picture;
// any other edit fixes it, and the next angle turns that edit's result.
TEST(EditSession, TheStraightenAngleIsASettingOverThePictureBeforeStraightening) {
    Harness h;
    h.load(10);
    const StraightenStep steps[] = {
        {"turn", 5, 15, 5, true},   {"turn", -3, 7, -3, true},   {"turn", 0, 10, 0, true},
        {"undo", 0, 7, -3, true},   {"undo", 0, 15, 5, true},    {"undo", 0, 10, 0, false},
        {"redo", 0, 15, 5, true},   {"paint", 50, 50, 0, false}, {"turn", 2, 52, 2, true},
        {"turn", 20, 70, 20, true}, {"undo", 0, 52, 2, true},    {"undo", 0, 50, 0, false},
        {"undo", 0, 15, 5, true},   {"turn", 1, 11, 1, true},
    };
    for (const StraightenStep& step : steps) {
        const std::string action = step.action;
        SCOPED_TRACE(action + " " + std::to_string(step.value));
        if (action == "turn") {
            EXPECT_EQ(straighten_to(h, step.value), std::nullopt);
        } else if (action == "undo") {
            EXPECT_TRUE(h.session.undo_last_change());
        } else if (action == "redo") {
            EXPECT_TRUE(h.session.redo_last_change());
        } else {
            h.paint(static_cast<int>(step.value));
        }
        EXPECT_EQ(h.edited_level(), step.level);
        EXPECT_EQ(h.session.document().straighten().degrees, step.degrees);
        EXPECT_EQ(h.session.document().straighten().active(), step.pending);
    }
}

TEST(EditSession, BackAtNoAngleThePictureBeforeStraighteningReturnsExactly) {
    Harness h;
    h.load(10);
    h.paint(30);
    const QImage before = h.session.document().edited_image();
    straighten_to(h, 7);
    straighten_to(h, 0);
    EXPECT_EQ(h.session.document().edited_image().cacheKey(), before.cacheKey());
    EXPECT_EQ(h.session.document().history().size(), 3u) << "each angle one edit";
    EXPECT_TRUE(h.session.document().is_dirty());
}

// Turning the picture makes a written file say orientation 1; back at 0° the picture is as
// stored again, and so is the tag it is written with.
TEST(EditSession, AnAngleReshapesThePictureUntilItIsBackAtNone) {
    Harness h;
    h.session.load("/photos/a.jpg", Picture(level(10), SourceFacts{6, {}, "jpeg"}));
    straighten_to(h, 4);
    EXPECT_EQ(h.session.document().edited_picture().written_orientation(), 1);
    straighten_to(h, 0);
    EXPECT_EQ(h.session.document().edited_picture().written_orientation(), 6);
    h.session.undo_last_change();
    EXPECT_EQ(h.session.document().edited_picture().written_orientation(), 1);
}

TEST(EditSession, AFailedStraightenKeepsTheAngleAndThePicture) {
    Harness h;
    h.load(10);
    straighten_to(h, 5);
    const auto failed = h.session.apply_straighten(
        "Straightening", 9,
        [](const Picture&, Cancellation&) -> QImage { throw std::runtime_error("no turn"); });
    EXPECT_EQ(failed, QStringLiteral("no turn"));
    EXPECT_EQ(h.edited_level(), 15);
    EXPECT_EQ(h.session.document().straighten().degrees, 5);
    straighten_to(h, 1);
    EXPECT_EQ(h.edited_level(), 11) << "still from the picture before straightening";
}

// The picture before straightening stays held by the angle after the history let its snapshot
// go, so the budget counts it.
TEST(EditSession, TheBudgetCountsThePictureBeforeStraightening) {
    const test::ScopedEnvironment budget("VEXLORA_UNDO_BUDGET_MB", "4");
    constexpr int MB_SIDE = 512;
    Harness h;
    h.load(10, MB_SIDE);
    h.paint(20);  // the picture straightening starts from
    for (double degrees : {1.0, 2.0, 3.0}) {
        straighten_to(h, degrees);
    }
    // original, 23, the picture before (20) and one snapshot (22) fill the 4 MB
    ASSERT_EQ(h.session.document().history().size(), 1u);
    EXPECT_EQ(h.session.document().history().at(0).pixelColor(0, 0).red(), 22);
    straighten_to(h, 8);
    EXPECT_EQ(h.edited_level(), 28);
}

}  // namespace
}  // namespace vexlora
