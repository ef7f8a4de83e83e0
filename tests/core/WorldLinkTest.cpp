// A link on a game's web page read as the world it names.

#include "WorldLink.h"

#include <gtest/gtest.h>

namespace {

TEST(WorldLink, ReadsTheLinksOfAGamesPage)
{
    // Each row gives a link's text, whether readWorldLink should read it, and the host, port and
    // secure flag it should give; the last three are compared only when the link is read.
    struct Case {
        const char* text;
        bool read;
        const char* host;
        const char* port;
        bool secure;
    };
    // The rows show these rules: the scheme ignores case, a trailing slash and a user part before
    // "@" are dropped, a link without a port gets "23", brackets around an address are stripped,
    // and "telnets" sets secure. A link with no host, or an "http" link, gives nothing.
    for (const Case& c : {Case{"telnet://mud.example.org:4000", true, "mud.example.org", "4000", false},
                          Case{"TELNETS://mud.example.org:4000/", true, "mud.example.org", "4000", true},
                          Case{"telnet://guest@play.example.org", true, "play.example.org", "23", false},
                          Case{"telnets://[2001:db8::1]:7000", true, "2001:db8::1", "7000", true},
                          Case{"telnet://", false, "", "", false},
                          Case{"http://mud.example.org:4000", false, "", "", false}}) {
        const auto link = wevel::readWorldLink(c.text);
        // ASSERT rather than EXPECT: on a wrong read it leaves the whole test, so later rows go
        // unchecked until it is right.
        ASSERT_EQ(link.has_value(), c.read) << c.text;
        if (!link)
            continue;
        EXPECT_EQ(link->host, c.host) << c.text;
        EXPECT_EQ(link->port, c.port) << c.text;
        EXPECT_EQ(link->secure, c.secure) << c.text;
    }
    EXPECT_EQ(wevel::worldNameFromHost("mud.example.org"), "example");
    EXPECT_EQ(wevel::worldNameFromHost("www.dark-realm.net"), "dark-realm");
    EXPECT_EQ(wevel::worldNameFromHost("192.0.2.7"), "192");
}

TEST(WorldLink, IsTheWorldAnEditorMakesOfItsFields)
{
    // A secure link becomes the flag word "-x" in UseProxy, and a link sets no Type key.
    const wevel::WorldRecord world = wevel::worldFromLink(*wevel::readWorldLink("telnets://mud.example.org:4000"), "example");
    EXPECT_EQ(world.value(wevel::WorldKey::World), "example");
    EXPECT_EQ(world.value(wevel::WorldKey::Host), "mud.example.org");
    EXPECT_EQ(world.value(wevel::WorldKey::Port), "4000");
    EXPECT_EQ(world.value(wevel::WorldKey::UseProxy), "-x");
    EXPECT_FALSE(world.has(wevel::WorldKey::Type));
}

} // namespace
