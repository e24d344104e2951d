#include <gtest/gtest.h>

#include "document/image_document.h"
#include "support/fixtures.h"

namespace vexlora {
namespace {

QImage colour(int level) {
    return test::solid(4, 4, QColor(level, level, level));
}

ButtonStates states(bool save, bool undo, bool clear, bool reset) {
    return ButtonStates{save, undo, clear, reset};
}

ImageDocument loaded(std::size_t undo_budget_bytes = UndoHistory::default_budget_bytes()) {
    ImageDocument document(undo_budget_bytes);
    document.load("/photos/a.png", colour(10));
    return document;
}

// A picture as its file gives it: the stored tag and metadata beside the pixels.
Picture photo(const QImage& pixels, int tag, PhotoMetadata metadata = {}) {
    return Picture(pixels, SourceFacts{tag, std::move(metadata), "jpeg"});
}

// Edits whose declarations say they turn the picture, or change its geometry otherwise.
void turn(ImageDocument& document) {
    document.replace_edited(document.edited_image(), TURNS_PICTURE);
}
void reshape(ImageDocument& document) {
    document.replace_edited(document.edited_image(), CHANGES_GEOMETRY);
}

void edit(ImageDocument& document, int level) {
    document.push_undo();
    document.replace_edited(colour(level));
}

TEST(ImageDocument, StatesEnableTheBottomButtons) {
    struct Case {
        const char* name;
        std::function<void(ImageDocument&)> steps;
        ButtonStates expected;
    };
    const std::vector<Case> cases = {
        {"no picture", [](ImageDocument& d) { d.clear(); }, states(false, false, false, false)},
        {"loaded", [](ImageDocument&) {}, states(false, false, true, true)},
        {"edited", [](ImageDocument& d) { edit(d, 20); }, states(true, true, true, true)},
        {"saved",
         [](ImageDocument& d) {
             edit(d, 20);
             d.mark_saved();
         },
         states(false, true, true, true)},
        {"reset",
         [](ImageDocument& d) {
             edit(d, 20);
             d.reset_edits();
         },
         states(false, false, true, true)},
        {"undo to empty",
         [](ImageDocument& d) {
             edit(d, 20);
             d.undo_last_change();
         },
         states(false, false, true, true)},
        {"undo after save keeps snapshots",
         [](ImageDocument& d) {
             edit(d, 20);
             edit(d, 30);
             edit(d, 40);
             d.mark_saved();
             d.undo_last_change();
         },
         states(true, true, true, true)},
        {"removed",
         [](ImageDocument& d) {
             edit(d, 20);
             d.clear();
         },
         states(false, false, false, false)},
    };
    for (const Case& c : cases) {
        ImageDocument document = loaded();
        c.steps(document);
        EXPECT_EQ(document.button_states(), c.expected) << c.name;
    }
}

TEST(ImageDocument, UndoRestoresSnapshotsNewestFirst) {
    ImageDocument document = loaded();
    edit(document, 20);
    edit(document, 30);
    ASSERT_EQ(document.history().size(), 2u);
    EXPECT_TRUE(document.undo_last_change());
    EXPECT_EQ(document.edited_image().pixelColor(0, 0), QColor(20, 20, 20));
    EXPECT_TRUE(document.is_dirty());
    EXPECT_TRUE(document.undo_last_change());
    EXPECT_EQ(document.edited_image().pixelColor(0, 0), QColor(10, 10, 10));
    EXPECT_FALSE(document.is_dirty());
    EXPECT_FALSE(document.undo_last_change());
}

TEST(ImageDocument, SnapshotsAreIndependentOfLaterChanges) {
    ImageDocument document = loaded();
    document.push_undo();
    QImage changed = document.edited_image();
    changed.setPixelColor(0, 0, QColor(1, 2, 3));
    document.replace_edited(changed);
    EXPECT_EQ(document.edited_image().pixelColor(0, 0), QColor(1, 2, 3));
    EXPECT_EQ(document.history().at(0).pixelColor(0, 0), QColor(10, 10, 10));
    EXPECT_EQ(document.original_image().pixelColor(0, 0), QColor(10, 10, 10));
}

TEST(ImageDocument, FailedEditLeavesAnExtraSnapshotThatUndoesInvisibly) {
    ImageDocument document = loaded();
    edit(document, 20);
    document.push_undo();  // the computation then failed: nothing replaced
    EXPECT_EQ(document.history().size(), 2u);
    document.mark_saved();
    document.undo_last_change();
    EXPECT_EQ(document.edited_image().pixelColor(0, 0), QColor(20, 20, 20));
}

TEST(ImageDocument, LoadResetsEverythingButKeepsToneUntilTheWindowResetsIt) {
    ImageDocument document = loaded();
    edit(document, 20);
    const ToneSettings moved{1.3, 0.4, 1.7, 0.2, -0.6};
    document.set_tone(moved);
    document.load("/photos/b.png", colour(50));
    EXPECT_EQ(document.current_image_path(), "/photos/b.png");
    EXPECT_TRUE(document.history().empty());
    EXPECT_FALSE(document.is_dirty());
    EXPECT_EQ(document.edited_image(), document.original_image());
    EXPECT_EQ(document.tone(), moved) << "the window resets the sliders, and the tone with them";
    document.reset_tone();
    EXPECT_EQ(document.tone(), ToneSettings{});
}

TEST(ImageDocument, ASliderRunSharesOneSnapshotUntilAnotherChange) {
    ImageDocument document = loaded();
    EXPECT_TRUE(document.push_undo_for_slider_change());
    document.replace_edited(colour(20));
    EXPECT_FALSE(document.push_undo_for_slider_change());
    document.replace_edited(colour(30));
    EXPECT_EQ(document.history().size(), 1u);
    EXPECT_EQ(document.history().at(0).pixelColor(0, 0), QColor(10, 10, 10));

    edit(document, 40);  // another tool ends the run
    EXPECT_TRUE(document.push_undo_for_slider_change());
    EXPECT_EQ(document.history().size(), 3u);
    EXPECT_EQ(document.history().at(2).pixelColor(0, 0), QColor(40, 40, 40));

    document.undo_last_change();  // undo ends the run too
    EXPECT_TRUE(document.push_undo_for_slider_change());
}

// Undoing to the bottom of a history the budget has trimmed still shows an edited picture, so
// the document must stay dirty there; without a drop the bottom is the loaded picture.
TEST(ImageDocument, UndoToTheBottomStaysDirtyOnceTheBudgetDroppedASnapshot) {
    const auto snapshot_bytes = static_cast<std::size_t>(colour(1).sizeInBytes());
    struct Case {
        const char* name;
        std::size_t budget_snapshots;
        int edits;
        int undos;
        bool saved_first;
        ButtonStates expected;
    };
    const std::vector<Case> cases = {
        {"no drop, undo all", 4, 3, 3, false, states(false, false, true, true)},
        {"one dropped, undo all", 2, 3, 2, false, states(true, false, true, true)},
        {"many dropped, undo all", 1, 5, 1, false, states(true, false, true, true)},
        {"dropped, saved, undo all", 2, 3, 2, true, states(true, false, true, true)},
        // The budget counts the original and the edited picture too.
        {"dropped, undo one", 3, 4, 1, false, states(true, true, true, true)},
    };
    for (const Case& c : cases) {
        ImageDocument document = loaded(snapshot_bytes * c.budget_snapshots);
        for (int i = 1; i <= c.edits; ++i) {
            edit(document, 10 + 10 * i);
        }
        if (c.saved_first) {
            document.mark_saved();
        }
        for (int i = 0; i < c.undos; ++i) {
            document.undo_last_change();
        }
        EXPECT_EQ(document.button_states(), c.expected) << c.name;
    }
    // A reset or a new picture starts a history with nothing dropped.
    ImageDocument document = loaded(snapshot_bytes);
    edit(document, 20);
    edit(document, 30);
    document.reset_edits();
    edit(document, 40);
    document.undo_last_change();
    EXPECT_FALSE(document.is_dirty());
}

// The file's orientation tag is kept beside the picture as stored; "Upright" can apply it until
// the picture is turned, and again once the edits are reset or another file is loaded.
TEST(ImageDocument, StoredOrientationCanBeAppliedUntilThePictureIsTurned) {
    const struct {
        int tag;
        bool applicable;
    } tags[] = {{1, false}, {2, true}, {6, true}, {8, true}, {0, false}, {9, false}};
    for (const auto& c : tags) {
        SCOPED_TRACE(c.tag);
        ImageDocument document;
        document.load("/photos/phone.jpg", photo(colour(10), c.tag));
        EXPECT_EQ(document.edited_picture().source().orientation, c.tag);
        EXPECT_EQ(document.edited_image(), colour(10));  // as stored
        EXPECT_EQ(document.button_states().upright, c.applicable);
    }
    ImageDocument document;
    document.load("/photos/phone.jpg", photo(colour(10), 6));
    edit(document, 20);  // a change that is no turn leaves the tag applicable
    EXPECT_TRUE(document.can_apply_stored_orientation());
    turn(document);
    EXPECT_TRUE(document.edited_picture().changes().orientation);
    EXPECT_FALSE(document.button_states().upright);
    document.reset_edits();  // back as stored
    EXPECT_TRUE(document.button_states().upright);
    turn(document);
    document.load("/photos/other.jpg", photo(colour(30), 3));
    EXPECT_TRUE(document.button_states().upright);
    document.clear();
    EXPECT_EQ(document.edited_picture().source().orientation, 1);
    EXPECT_FALSE(document.button_states().upright);
}

// Undo and redo carry whether the picture was turned or reshaped: after undoing a turn or a crop
// the pixels are as stored again, so Upright comes back and a written file keeps the stored tag.
TEST(ImageDocument, UndoAndRedoBringBackWhetherThePictureWasTurned) {
    for (const bool turn : {true, false}) {
        SCOPED_TRACE(turn ? "turn" : "crop");
        ImageDocument document;
        document.load("/photos/phone.jpg", photo(colour(10), 6));
        ASSERT_TRUE(document.push_undo());
        document.replace_edited(colour(20), turn ? TURNS_PICTURE : CHANGES_GEOMETRY);
        EXPECT_EQ(document.edited_picture().written_orientation(), 1);
        EXPECT_EQ(document.button_states().upright, !turn);

        ASSERT_TRUE(document.undo_last_change());
        EXPECT_EQ(document.edited_image(), colour(10));
        EXPECT_EQ(document.edited_picture().written_orientation(), 6);
        EXPECT_TRUE(document.button_states().upright);

        ASSERT_TRUE(document.redo_last_change());
        EXPECT_EQ(document.edited_image(), colour(20));
        EXPECT_EQ(document.edited_picture().written_orientation(), 1);
        EXPECT_EQ(document.button_states().upright, !turn);
    }
}

TEST(UndoHistory, DropsOldestSnapshotsBeyondTheBudgetButKeepsTheNewest) {
    const QImage snapshot = colour(1);
    const auto size = static_cast<std::size_t>(snapshot.sizeInBytes());
    UndoHistory history(size * 2);
    for (int level = 1; level <= 4; ++level) {
        history.push(colour(level));
    }
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.at(0).pixelColor(0, 0), QColor(3, 3, 3));
    EXPECT_EQ(history.bytes(), size * 2);

    UndoHistory tiny(1);
    tiny.push(colour(7));
    EXPECT_EQ(tiny.size(), 1u);
}

// Redo snapshots share the budget: the snapshots farthest from the current picture go first (the
// oldest undo ones, then the end of the redo run), and the step just taken can always be taken
// back.
TEST(UndoHistory, RedoSnapshotsShareTheBudgetAndTheFarthestGoFirst) {
    const QImage small = colour(1);                         // one unit
    const QImage big = test::solid(8, 8, QColor(9, 9, 9));  // four units
    const auto unit = static_cast<std::size_t>(small.sizeInBytes());
    UndoHistory history(unit * 5);
    history.push(small);
    history.push(big);
    QImage current =
        history.step_back({test::solid(8, 8, QColor(7, 7, 7)), {}}).image;  // 1 + 4 units
    EXPECT_EQ(history.size(), 1u);
    EXPECT_EQ(history.redo_size(), 1u);
    current = history.step_back({current, {}}).image;  // 0 + 8 units: the last of the redo run goes
    EXPECT_EQ(current, small);
    EXPECT_TRUE(history.empty());
    ASSERT_EQ(history.redo_size(), 1u);
    EXPECT_EQ(history.bytes(), unit * 4);
    EXPECT_EQ(history.step_forward({current, {}}).image, big);
    EXPECT_EQ(history.size(), 1u);
    EXPECT_FALSE(history.can_redo());

    history.step_back({big, {}});
    history.push(small);  // a new change: the redo run is gone from the count too
    EXPECT_FALSE(history.can_redo());
    EXPECT_EQ(history.bytes(), unit);
}

}  // namespace
}  // namespace vexlora

namespace vexlora {
namespace {

// The tag a written file carries: the stored one while the pixels are as stored, 1 once they
// were turned, flipped, straightened or cropped; a reset or a new load brings the stored one back.
TEST(ImageDocument, WrittenOrientationFollowsWhetherThePixelsWereReshaped) {
    enum class Step { None, Edit, Turn, Reshape, TurnThenReset, ReshapeThenLoad };
    const struct {
        int stored;
        Step step;
        int written;
    } cases[] = {
        {6, Step::None, 6},    {6, Step::Edit, 6},          {6, Step::Turn, 1},
        {6, Step::Reshape, 1}, {6, Step::TurnThenReset, 6}, {8, Step::ReshapeThenLoad, 8},
        {1, Step::Turn, 1},    {3, Step::Edit, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " step " << int(c.step));
        ImageDocument document;
        const PhotoMetadata metadata{QByteArray("II*\0", 4), {}, {}};
        document.load("/photos/a.jpg", photo(colour(10), c.stored, metadata));
        switch (c.step) {
            case Step::None:
                break;
            case Step::Edit:
                edit(document, 30);
                break;
            case Step::Turn:
                turn(document);
                break;
            case Step::Reshape:
                reshape(document);
                break;
            case Step::TurnThenReset:
                turn(document);
                document.reset_edits();
                break;
            case Step::ReshapeThenLoad:
                reshape(document);
                document.load("/photos/b.jpg", photo(colour(20), c.stored, metadata));
                break;
        }
        EXPECT_EQ(document.edited_picture().written_orientation(), c.written);
        EXPECT_EQ(document.edited_picture().metadata_corrections().orientation, c.written);
        EXPECT_EQ(document.edited_picture().source().metadata.exif, metadata.exif);
    }
}

TEST(ImageDocument, AStraightenOrCropLeavesTheStoredTagApplicable) {
    ImageDocument document;
    document.load("/photos/a.jpg", photo(colour(10), 6));
    reshape(document);
    EXPECT_TRUE(document.can_apply_stored_orientation());
    EXPECT_EQ(document.edited_picture().written_orientation(), 1);
    document.clear();
    EXPECT_TRUE(document.edited_picture().source().metadata.is_empty());
}

}  // namespace
}  // namespace vexlora
