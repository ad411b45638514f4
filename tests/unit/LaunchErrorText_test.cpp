// The texts a link shows when it cannot open its target, by error code.
#include <gtest/gtest.h>

#include "controls/HyperLink.h"

namespace {

TEST(LaunchErrorText, EachCodeHasItsTextAfterTheCommonPrefix) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {26, "A sharing violation occurred. "},  // the trailing space is part of it
        {27, "The filename association is\nincomplete or invalid."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {42, "Unknown Error (42) occurred."},
        {-7, "Unknown Error (-7) occurred."},
        {1, "Unknown Error (1) occurred."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CHyperLink::LaunchErrorText(c.code).toStdString(),
                  std::string("Can't open link:\n\n") + c.text);
    }
}

}  // namespace
