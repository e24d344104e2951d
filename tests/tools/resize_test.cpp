/*
 * Checks the reading of "WxH" text into Dimensions, including the exact refusal messages.
 * resize_to is checked for refusing sizes beyond its memory limit, and preset sizes for lookup by
 * their full menu text. parse_dimensions keeps a number too large to hold as an empty optional
 * rather than refusing it. resize_to is the step that rejects such sizes.
 */
#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "tools/resize.h"

namespace vexlora {
namespace {

// A case with a null message must be accepted with the given width and height; otherwise it must
// throw with that message.
struct ParseCase {
    QString text;
    std::optional<qint64> width;  // 0: refused; empty: too large to hold
    std::optional<qint64> height;
    const char* message;
};

TEST(ParseDimensions, AcceptsAndRefusesWithTheMessages) {
    const char* format = INVALID_FORMAT_MESSAGE;
    const char* positive = NOT_POSITIVE_MESSAGE;
    // An empty optional is what an accepted but unholdable number reads as.
    const std::optional<qint64> big;
    // Accepted forms include surrounding and inner spaces, tabs, an upper-case X and leading
    // zeros. Refused forms include the multiplication sign, signs, decimals, units, commas,
    // missing or extra parts, a space inside a number, non-ASCII digits and empty text.
    const std::vector<ParseCase> cases = {
        {"1920x1080", 1920, 1080, nullptr},
        {"  800 X 600  ", 800, 600, nullptr},
        {"\t800x\t600\n", 800, 600, nullptr},
        {"0800x0600", 800, 600, nullptr},
        {"1x1", 1, 1, nullptr},
        {"99999999999999999999x10", big, 10, nullptr},
        {"10x99999999999999999999", 10, big, nullptr},
        {QString::fromUtf8("800×600"), 0, 0, format},
        {"-5x10", 0, 0, format},
        {"800 x 600 px", 0, 0, format},
        {"800,600", 0, 0, format},
        {"800x", 0, 0, format},
        {"x600", 0, 0, format},
        {"800x600x2", 0, 0, format},
        {"8 00x600", 0, 0, format},
        {"+800x600", 0, 0, format},
        {"800.5x600", 0, 0, format},
        {QString::fromUtf8("٨٠٠x٦٠٠"), 0, 0, format},  // digits of another script
        {"", 0, 0, format},
        {"800x0", 0, 0, positive},
        {"0x600", 0, 0, positive},
        {"000x000", 0, 0, positive},
        {"99999999999999999999x0", 0, 0, positive},
    };
    for (const ParseCase& c : cases) {
        if (!c.message) {
            const Dimensions size = parse_dimensions(c.text);
            EXPECT_EQ(size.width, c.width) << c.text.toStdString();
            EXPECT_EQ(size.height, c.height) << c.text.toStdString();
            continue;
        }
        // Only DimensionsError is caught, so any other exception type escapes and fails the test.
        try {
            parse_dimensions(c.text);
            ADD_FAILURE() << "accepted " << c.text.toStdString();
        } catch (const DimensionsError& error) {
            EXPECT_STREQ(error.what(), c.message) << c.text.toStdString();
        }
    }
}

// The three sizes are an unread width, 10^10 pixels, and a width beyond the int range. Each must
// throw length_error whose message names the 1024 MB limit.
TEST(ResizeTo, TooLargeSizesNameTheLimit) {
    const QImage image = test::solid(4, 4, Qt::red);
    for (const Dimensions size :
         {Dimensions{std::nullopt, 10}, Dimensions{100000, 100000}, Dimensions{3000000000LL, 1}}) {
        try {
            resize_to(image, size);
            ADD_FAILURE() << size.width.value_or(-1) << "x" << size.height.value_or(-1);
        } catch (const std::length_error& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains("1024 MB")) << error.what();
        }
    }
    // A small size still resizes, so the refusals are about size, not about resizing at all.
    EXPECT_EQ(resize_to(image, Dimensions{3, 2}).size(), QSize(3, 2));
}

// Lookup is exact and case-sensitive. The placeholder, a name without its size, and a lower-case
// variant all find nothing.
TEST(Presets, LookedUpByTheFullItemText) {
    EXPECT_EQ(preset_items(),
              QStringList({"Select Preset", "Instagram Square (1080x1080)",
                           "Instagram Story (1080x1920)", "Facebook Post (1200x630)",
                           "YouTube Thumbnail (1280x720)", "LinkedIn Post (1200x627)"}));
    EXPECT_EQ(preset_size("Instagram Story (1080x1920)"), QSize(1080, 1920));
    EXPECT_EQ(preset_size("LinkedIn Post (1200x627)"), QSize(1200, 627));
    EXPECT_FALSE(preset_size("Select Preset"));
    EXPECT_FALSE(preset_size("Facebook Post"));
    EXPECT_FALSE(preset_size("facebook post (1200x630)"));
}

}  // namespace
}  // namespace vexlora
