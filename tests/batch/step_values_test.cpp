// A step's value is read by its declared parameters before any picture is read; each refusal
// names the step and says what was wrong, in the words users have always seen.
#include <gtest/gtest.h>

#include "batch/command_line.h"

namespace vexlora::batch {
namespace {

// Returns the `UsageError` text for a command with a single step, or an empty string if parsing
// accepts it. in.png need not exist, since parsing alone decides. Other exception types propagate
// out of the test.
QString refusal_of(const QString& step) {
    try {
        parse_command_line({"vexlora-batch", "in.png", "out.png", step});
    } catch (const UsageError& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

TEST(StepValues, RefusalsNameTheStepAndTheFault) {
    struct Case {
        const char* step;
        const char* message;
    };
    // "nan" parses but is refused as not finite for color and as out of range for warmth. tone
    // checks its count of five values before the values themselves. A step that needs a value and
    // has none names the expected form.
    const Case cases[] = {
        {"brightness=abc", "brightness: 'abc' is not a number"},
        {"color=nan", "color: 'nan' is not a finite number"},
        {"warmth=1.5", "warmth: '1.5' is not from -1 to 1"},
        {"warmth=nan", "warmth: 'nan' is not from -1 to 1"},
        {"warmth=%2", "warmth: '%2' is not a number"},
        {"tone=1,2", "tone takes five values: tone=B,C,S,SH,T"},
        {"tone=1,1,1,1,-2", "tone: '-2' is not from -1 to 1"},
        {"tone=1,x,1,1,0", "tone: 'x' is not a number"},
        {"blur-background=-1", "blur-background: '-1' is not a whole number of pixels (0 or more)"},
        {"background-color=red", "background-color: 'red' is not a colour #RRGGBB"},
        {"replace-background=", "replace-background needs a file name"},
        {"resize=10", "resize: Invalid format. Use WidthxHeight, e.g., 1920x1080."},
        {"resize=0x5", "resize: Width and height must be positive."},
        {"preset=Poster",
         "preset: 'Poster' is not one of: Instagram Square (1080x1080), Instagram Story "
         "(1080x1920), Facebook Post (1200x630), YouTube Thumbnail (1280x720), LinkedIn Post "
         "(1200x627)"},
        {"denoise=3", "denoise takes no value"},
        {"warmth", "warmth needs a value: warmth=T"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal_of(QString::fromUtf8(c.step)), QString::fromUtf8(c.message)) << c.step;
    }
}

TEST(StepValues, ValuesWithinTheirRangesAreTaken) {
    // Spaces around a value or around the x of a size are accepted. brightness and color take
    // large and negative values and exponent notation, and a comma can be part of the
    // replace-background file name.
    for (const char* step :
         {"brightness=-3", "color=1e6", "warmth=-1", "warmth= 1 ", "tone=1,1,1,1,0",
          "blur-background=0", "background-color= #a0B0c0", "replace-background=a,b.png",
          "resize= 3 x 4", "preset=Facebook Post (1200x630)"}) {
        EXPECT_EQ(refusal_of(QString::fromUtf8(step)), QString()) << step;
    }
}

}  // namespace
}  // namespace vexlora::batch
